enable_language(C)
# Components register themselves at start-up, so the engine and the game go into the program whole.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The browser build (emscripten). The toolchain's frozen cache has no ports, so the libraries the engine
# links are compiled here from Debian's source packages (scripts/web-deps unpacks them), and the
# header-only ones are Debian's own headers, staged alone so that nothing else of the host's include
# folder reaches the browser build.
set(FINBITE_WEB_SOURCES "${PROJECT_SOURCE_DIR}/build/web-src" CACHE PATH
    "Debian's source packages for the web build, unpacked by scripts/web-deps")
set(FINBITE_HOST_ASSETS "${PROJECT_SOURCE_DIR}/build/release/assets" CACHE PATH
    "The assets a desktop build made (art and sound are made by host tools, not in the browser)")
set(FINBITE_WEB_FONTS "/usr/share/fonts/truetype/noto" CACHE PATH "Where the Noto fonts the page carries are")

foreach(dir box2d/tree sqlite3 libsdl2-image/tree)
  if(NOT EXISTS "${FINBITE_WEB_SOURCES}/${dir}")
    message(FATAL_ERROR "The web build needs ${FINBITE_WEB_SOURCES}/${dir}: run scripts/web-deps first")
  endif()
endforeach()

set(_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_host_include}")
foreach(lib nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "The web build needs Debian's /usr/include/${lib}: run scripts/web-deps first")
  endif()
  if(NOT EXISTS "${_host_include}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${_host_include}/${lib}" SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_host_include}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_host_include}")
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_PURE)
add_library(finbite_stb INTERFACE)
target_include_directories(finbite_stb SYSTEM INTERFACE "${_host_include}")
# The page has one thread: the threads library is the C library itself.
add_library(Threads::Threads INTERFACE IMPORTED)

# Box2D: its collision module and the common code it stands on (allocation, maths, settings).
set(_b2 "${FINBITE_WEB_SOURCES}/box2d/tree")
file(GLOB _b2_sources "${_b2}/src/collision/*.cpp" "${_b2}/src/common/*.cpp")
add_library(finbite_box2d STATIC ${_b2_sources})
target_include_directories(finbite_box2d SYSTEM PUBLIC "${_b2}/include" PRIVATE "${_b2}/src")
add_library(box2d::box2d ALIAS finbite_box2d)

# SQLite, single-threaded as the page is. Exclusive locking keeps the write-ahead log's index in memory,
# so the log needs no shared-memory file (which the browser's file systems cannot map).
add_library(finbite_sqlite STATIC "${FINBITE_WEB_SOURCES}/sqlite3/sqlite3.c")
target_include_directories(finbite_sqlite SYSTEM PUBLIC "${FINBITE_WEB_SOURCES}/sqlite3")
target_compile_definitions(finbite_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_DEFAULT_LOCKING_MODE=1
                           SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(finbite_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS finbite_sqlite)

# The SVG rasteriser SDL_image is built on, so the art is drawn the same in the browser as on the desktop.
add_library(finbite_nanosvg INTERFACE)
target_include_directories(finbite_nanosvg SYSTEM INTERFACE "${FINBITE_WEB_SOURCES}/libsdl2-image/tree")

# This toolchain's C++ library has its coroutines under std::experimental only: a header of ours maps
# them to their standard names. Its compiler warns that those are deprecated; they are all it has.
add_compile_options(-Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/engine/backend/web/compat")
# The raster's SSE2 blends become WebAssembly SIMD.
add_compile_options(-msimd128 -msse2 -mssse3)
# Coroutines hand over to one another by tail calls.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# Exceptions are caught only in the functions that catch them (the JSON reader that turns bad scene data or a
# broken save into an error, the driver's number readers, the entropy seed, the main-thread queue and the
# service worker that log a task that threw): catching in every function costs the page a quarter of its
# frame. A function that catches must be listed here by its name as the compiler writes it
# (llvm-nm-14 on its object); tests/web checks that bad JSON is still refused in the page, not fatal.
set(FINBITE_WEB_CATCHING_FUNCTIONS
  _ZN6engine13ParseJsonTextENSt3__217basic_string_viewIcNS0_11char_traitsIcEEEEb
  _ZN6engine20ParseOrderedJsonTextENSt3__217basic_string_viewIcNS0_11char_traitsIcEEEEb
  _ZN6engine12_GLOBAL__N_111ParseNumberERKNSt3__212basic_stringIcNS1_11char_traitsIcEENS1_9allocatorIcEEEE
  _ZN6engine12_GLOBAL__N_112ParseIntegerERKNSt3__212basic_stringIcNS1_11char_traitsIcEENS1_9allocatorIcEEEE
  _ZN6engine12_GLOBAL__N_111EntropySeedEv
  _ZN6engine20MainThreadDispatcher10RunPendingEv
  _ZN6engine13ServiceWorker4LoopEv)
option(FINBITE_WEB_CATCH_ALL "Catch exceptions in every function (a quarter slower), not only in the listed ones" OFF)
if(FINBITE_WEB_CATCH_ALL)
  add_compile_options("SHELL:-s DISABLE_EXCEPTION_CATCHING=0")
  add_link_options("SHELL:-s DISABLE_EXCEPTION_CATCHING=0")
else()
  list(JOIN FINBITE_WEB_CATCHING_FUNCTIONS "," _catching)
  add_compile_options("-sEXCEPTION_CATCHING_ALLOWED=[${_catching}]")
  add_link_options("-sEXCEPTION_CATCHING_ALLOWED=[${_catching}]")
endif()
