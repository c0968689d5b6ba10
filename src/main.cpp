#include "App.h"
#include "Registration.h"

#ifndef BRUMELKA_DEFAULT_CONTENT
#define BRUMELKA_DEFAULT_CONTENT "content"
#endif

int main(int argc, char** argv) {
    auto options = eng::ParseOptions(argc, argv, BRUMELKA_DEFAULT_CONTENT);
    if (!options) return 2;
    options->setUpWorld = brumelka::SetUpGameWorld;
    return eng::RunApp(*options);
}
