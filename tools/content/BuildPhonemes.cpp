// One phoneme's word list made into pictures, recordings and the records and pack lists of its games.
#include "BuildPlanner.h"

namespace gen::plan {

// The identity joins text, emoji and spoken text with a separator byte, so the parts cannot run
// together. Two words spelled alike but with different emoji therefore get two slugs, the second
// ending in "_2". Numbers go by order of first request within the phoneme; later requests for the
// same word get the same slug back, which is how pictures, sounds and the board menu agree on a
// file.
std::string Planner::WordSlug(int p, const Word& w) {
    // A "say:" that only repeats the word is the same word.
    return wordSlugs_[p].Get(w.text + '\x1f' + w.emoji + '\x1f' + Spoken(w.text, w.say), w.text);
}

// Plans the picture and answers its path for the records. A word used on several boards comes here
// each time: the slug is the same, and Add drops the repeat when the hash matches. When an
// authored file has this path, Add drops the plan and the records point to that file.
std::string Planner::WordPicturePath(const WordList& list, const Word& w) {
    std::string key = kPhonemeKeys[list.phoneme];
    std::string out = "img/words/" + key + "/" + WordSlug(list.phoneme, w) + ".png";
    std::string what = What(list, w.line, "word \"" + w.text + "\"");
    AddPicture(out, what, WordPicture(Emoji(w.emoji, what), w.text, fonts_));
    return out;
}

std::string Planner::WordSoundPath(const WordList& list, const Word& w) {
    std::string key = kPhonemeKeys[list.phoneme];
    std::string out = "snd/words/" + key + "/" + WordSlug(list.phoneme, w) + ".ogg";
    const std::string what = What(list, w.line, "word \"" + w.text + "\"");
    // An own recording replaces the synthesised speech. It is looked up by the text alone, so
    // words with the same text but a different "say:" all use it, each still under its own slug.
    if (const OwnRecording* own = own_.RecordingOf(w.text)) {
        Task t = OwnRecordingTask(*own);
        t.out = out;
        t.what = what + ", " + own->file;
        AddTask(std::move(t));
    } else {
        AddSpeech(out, what, Spoken(w.text, w.say), SpeechStyle::kWord);
    }
    return out;
}

// Each game's block plans the pictures and sounds first, then a record per board that names them
// by path, then a pack list of the records in board order. A game with no boards gets no pack
// list.
void Planner::PlanList(const WordList& list) {
    const int p = list.phoneme;
    const std::string key = kPhonemeKeys[p];
    const std::string packs = "packs/" + key + "/";
    // What each recording says, in the word list's own spelling, for the adult's lists of recordings.
    ojson labels = ojson::object();

    if (list.hasMemo) {
        // Memory pictures have a folder of their own, so their slugs are numbered apart from the
        // word slugs. "say:" is left out of the identity because no sound is planned for them.
        SlugSpace memoSlugs;
        ojson ikons = ojson::array();
        for (const Word& w : list.memo) {
            std::string what = What(list, w.line, "memory word \"" + w.text + "\"");
            std::string out =
                "img/memo/" + key + "/" + memoSlugs.Get(w.text + '\x1f' + w.emoji, w.text) + ".png";
            AddPicture(out, what, MemoPicture(Emoji(w.emoji, what), w.text, fonts_));
            ikons.push_back(out);
        }
        AddJson(packs + "Memo.json", ojson{{"kind", "Memo"}, {"ikons", ikons}});
    }

    ojson slowaList = ojson::array();
    for (const WordBoard& b : list.slowa) {
        ojson images = ojson::array(), clips = ojson::array();
        for (const Word& w : b.words) {
            images.push_back(WordPicturePath(list, w));
            clips.push_back(WordSoundPath(list, w));
            // Labels are keyed by sound path. Equal paths come from equal identities, which
            // include the text, so a repeated word only sets the same label again.
            labels[clips.back().get<std::string>()] = w.text;
        }
        std::string rec = packs + "Slowa_" + std::to_string(b.board) + ".json";
        AddJson(rec, ojson{{"kind", "Slowa"}, {"slowaImage", images}, {"audioClipsSlowa", clips}});
        slowaList.push_back(rec);
    }
    if (!list.slowa.empty()) AddJson(packs + "slowa.json", slowaList);

    // One slug space serves all the syllable boards, so a syllable that returns on another board
    // shares its picture and sound instead of getting a numbered copy.
    SlugSpace syllableSlugs;
    ojson sylabyList = ojson::array();
    for (const SyllableBoard& b : list.sylaby) {
        ojson images = ojson::array(), clips = ojson::array();
        for (const std::string& s : b.syllables) {
            std::string slug = syllableSlugs.Get(s, s);
            std::string what = What(list, b.line, "syllable \"" + s + "\"");
            std::string img = "img/sylaby/" + key + "/" + slug + ".png";
            std::string snd = "snd/sylaby/" + key + "/" + slug + ".ogg";
            AddPicture(img, what, SyllablePicture(s, p, fonts_));
            AddSpeech(snd, what, Spoken(s, ""), SpeechStyle::kSyllable);
            images.push_back(img);
            clips.push_back(snd);
            labels[snd] = s;
        }
        std::string rec = packs + "Sylaby_" + std::to_string(b.board) + ".json";
        // The two answer pictures are the same for every phoneme; PlanAnswers plans them, and the
        // record only refers to them.
        AddJson(rec, ojson{{"kind", "Sylaby"},
                           {"sylabyImage", images},
                           {"sylabyImageYesNo", ojson::array({kYesNo[0], kYesNo[1]})},
                           {"audioClipsSylaby", clips}});
        sylabyList.push_back(rec);
    }
    if (!list.sylaby.empty()) AddJson(packs + "sylaby.json", sylabyList);

    ojson zdaniaList = ojson::array();
    for (const SentenceBoard& b : list.zdania) {
        std::string n = std::to_string(b.board);
        ojson rec{{"kind", "Zdania"}};
        // The count also centres the tiles: slot i lies at 700 * (i - (count - 1) / 2). Two tiles
        // give -350 and 350, three give -700, 0 and 700. Unused slots get 0.
        const size_t count = b.tiles.size();
        // The card shows the tiles' pictures too, as the tiles show them, so that a child who cannot read
        // still has the sentence's scene.
        std::vector<Art> scene;
        for (size_t i = 0; i < 4; ++i) {
            // The record carries all four numbered image fields, with null in the unused ones.
            if (i >= count) {
                rec["image" + std::to_string(i + 1)] = nullptr;
                continue;
            }
            const Word& w = b.tiles[i];
            const std::string pic = WordPicturePath(list, w);
            rec["image" + std::to_string(i + 1)] = pic;
            // The picture's path goes along so that WordArt can use an authored PNG; the card then
            // shows what the tile shows.
            scene.push_back(WordArt(pic, w, What(list, w.line, "tile \"" + w.text + "\"")));
        }
        auto [img, snd] = SpokenBanner(list, "zdania", b.board, b.line, b.sentence, b.say, 2400, 600, scene);
        rec["imageTxt"] = img;
        rec["txtClip"] = snd;
        labels[snd] = b.sentence;
        // Tile centres 700 units apart, spread evenly around 0.
        for (size_t i = 0; i < 4; ++i)
            rec["xPozChange" + std::to_string(i + 1)] =
                i < count ? 700.0 * (static_cast<double>(i) - (static_cast<double>(count) - 1) / 2) : 0.0;
        std::string recPath = packs + "Zdania_" + n + ".json";
        AddJson(recPath, rec);
        zdaniaList.push_back(recPath);
    }
    if (!list.zdania.empty()) AddJson(packs + "zdania.json", zdaniaList);

    ojson zwrotyList = ojson::array();
    for (const PhraseBoard& b : list.zwroty) {
        std::string n = std::to_string(b.board);
        auto [img, snd] = SpokenBanner(list, "zwroty", b.board, b.line, b.phrase, b.say, 2000, 500);
        // Answers go into the drag list before the decoys, and only answers have a grey picture.
        // So grey[i] belongs to drag[i] for each answer, and the drag entries past the end of grey
        // are decoys. Keep this order when changing the loops.
        ojson drag = ojson::array(), grey = ojson::array();
        for (const Word& w : b.answers) {
            std::string pic = WordPicturePath(list, w);
            drag.push_back(pic);
            // WordSlug gives the slug the coloured picture already has, so the two files differ
            // only in folder and the "_grey" ending.
            std::string greyOut = "img/zwroty/" + key + "/" + WordSlug(p, w) + "_grey.png";
            std::string wWhat = What(list, w.line, "answer \"" + w.text + "\"");
            AddPicture(greyOut, wWhat, GreyPicture(WordArt(pic, w, wWhat), w.text, fonts_));
            grey.push_back(greyOut);
        }
        for (const Word& w : b.decoys) drag.push_back(WordPicturePath(list, w));
        labels[snd] = b.phrase;
        std::string recPath = packs + "Zwroty_" + n + ".json";
        AddJson(recPath, ojson{{"kind", "Zwroty"},
                               {"DragImage", drag},
                               {"DragImageGrey", grey},
                               {"txtClip", snd},
                               {"imageTxt", img}});
        zwrotyList.push_back(recPath);
    }
    if (!list.zwroty.empty()) AddJson(packs + "zwroty.json", zwrotyList);
    // Written last because the word, syllable, sentence and phrase boards all add to it. Memory
    // words have no sound and add nothing, so a list with memory words alone gets no labels file.
    if (!labels.empty()) AddJson(packs + "labels.json", labels);
}

}  // namespace gen::plan
