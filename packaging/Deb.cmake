# The Debian packages, by CPack from the build tree (cpack -G DEB in BUILD): brumelka (the game, its content
# and the content tool) and brumelka-messages (the endpoint and its systemd unit). Their dependencies come
# from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brumelka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Brumelka developers <brumelka@brumelka.pl>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(BRUMELKA_SERVER)
  list(APPEND CPACK_COMPONENTS_ALL messages)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brumelka.pl/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME brumelka)
# Education rather than games: the package also holds the content tool, in /usr/bin.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION education)
# The content's font is the system's own, linked (packaging/CMakeLists.txt).
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-sil-andika")
# libcurl is opened when the news are first asked for, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libcurl4, ca-certificates")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "espeak-ng, sox, vorbis-tools, librsvg2-bin, ffmpeg, libheif-examples")
set(CPACK_COMPONENT_GAME_DESCRIPTION "speech-sound games for Polish children
A touch-screen game for Polish children who practise speech sounds with a
speech therapist or a parent: the child picks one of thirteen sounds, then one
of five games built from its pictures and recordings (memory pairs, word tiles,
syllables, sentences and drag-and-drop phrases). A kiosk mode keeps a child in
the game.

The package holds the game, its default content and the content tool,
brumelka-content (which needs espeak-ng, sox, vorbis-tools and librsvg2-bin
to build new content, and ffmpeg and libheif-examples for a therapist's own
recordings and photos).")

set(CPACK_DEBIAN_MESSAGES_PACKAGE_NAME brumelka-messages)
set(CPACK_DEBIAN_MESSAGES_PACKAGE_SECTION net)
set(CPACK_DEBIAN_MESSAGES_PACKAGE_DEPENDS "systemd")
set(CPACK_DEBIAN_MESSAGES_PACKAGE_SUGGESTS "sqlite3, certbot")
set(CPACK_DEBIAN_MESSAGES_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_BINARY_DIR}/deb/postinst ${CMAKE_CURRENT_BINARY_DIR}/deb/prerm
  ${CMAKE_CURRENT_BINARY_DIR}/deb/postrm)
set(CPACK_DEBIAN_MESSAGES_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_MESSAGES_DESCRIPTION "news endpoint of the Brumelka game
Answers the news request of the Brumelka game over HTTPS from an SQLite
database, with the commands to add, list and remove its messages and a
systemd unit that runs it as its own user.")
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deb/messages-${script} ${CMAKE_CURRENT_BINARY_DIR}/deb/${script}
    COPYONLY)
endforeach()
include(CPack)
