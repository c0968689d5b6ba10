# The game for the browser (WebAssembly), from the same sources as the desktop's. SDL2, SDL2_ttf, FreeType
# and Box2D come built for WebAssembly in BRUMELKA_WEB_PREFIX (scripts/web-libs.sh); nlohmann-json and the
# stb decoders are header-only and taken from the machine's own packages.
set(BRUMELKA_WEB_PREFIX "" CACHE PATH "Where scripts/web-libs.sh installed the libraries built for WebAssembly")
if(NOT BRUMELKA_WEB_PREFIX)
  message(FATAL_ERROR "BRUMELKA_WEB_PREFIX must name the libraries built for WebAssembly")
endif()
set(WEB_INCLUDE ${BRUMELKA_WEB_PREFIX}/include)

# Only the machine's header-only libraries, not all of /usr/include, which is the host's C library.
set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HOST_HEADERS})
foreach(dir nlohmann stb)
  if(NOT EXISTS ${HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

# Exceptions: the game's faults are exceptions, caught where an operation ends.
set(WEB_FLAGS -fexceptions -sUSE_SDL=0)
# <experimental/coroutine> is what this library has (src/engine/Coroutines.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_options(${WEB_FLAGS} -O2)

file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/*.cpp ${CMAKE_SOURCE_DIR}/src/engine/web/*.cpp)
# The browser's fetch takes libcurl's place.
list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/src/engine/Http.cpp)
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/game/*.cpp
  ${CMAKE_SOURCE_DIR}/src/game/ContentRecords/*.cpp
  ${CMAKE_SOURCE_DIR}/src/game/Managers/*.cpp
  ${CMAKE_SOURCE_DIR}/src/game/MenuBtn/*.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/ThirdPartyCodecs.cpp PROPERTIES COMPILE_OPTIONS "-w")

add_executable(brumelka ${CMAKE_SOURCE_DIR}/src/main.cpp ${ENGINE_SOURCES} ${GAME_SOURCES})
set_target_properties(brumelka PROPERTIES SUFFIX ".js")
# Ours first: emscripten's own include folder holds SDL 1's headers.
target_include_directories(brumelka BEFORE PRIVATE
  ${CMAKE_SOURCE_DIR}/src/engine ${CMAKE_SOURCE_DIR}/src/game
  ${WEB_INCLUDE}/SDL2 ${WEB_INCLUDE} ${HOST_HEADERS})
target_compile_definitions(brumelka PRIVATE
  BRUMELKA_ENDPOINT="${BRUMELKA_ENDPOINT}"
  BRUMELKA_DEFAULT_CONTENT="/content")
target_link_libraries(brumelka PRIVATE
  ${BRUMELKA_WEB_PREFIX}/lib/libSDL2_ttf.a
  ${BRUMELKA_WEB_PREFIX}/lib/libfreetype.a
  ${BRUMELKA_WEB_PREFIX}/lib/libSDL2.a
  ${BRUMELKA_WEB_PREFIX}/lib/libbox2d.a
  ${BRUMELKA_WEB_PREFIX}/lib/libebur128.a
  ${BRUMELKA_WEB_PREFIX}/lib/libvorbis.a
  ${BRUMELKA_WEB_PREFIX}/lib/libogg.a)
target_link_options(brumelka PRIVATE
  ${WEB_FLAGS} -O2
  -sUSE_SDL=0
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  # The user's files (settings, her recordings) in the browser's IndexedDB.
  -lidbfs.js
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_BrumelkaWake,_BrumelkaDump,_BrumelkaPageResized,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency,callMain"
  # What SDL2 calls in emscripten's JavaScript library but does not declare.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${BRUMELKA_WEB_PREFIX}/lib/sdl2-js-functions.json")
