# The browser build (emscripten): the libraries scripts/build-web made for wasm in DV_WEB_DEPS,
# our shims for what its libc++ lacks, and the targets the window backends link by other means.
set(DV_WEB_DEPS "" CACHE PATH "The wasm libraries scripts/build-web built")
if(NOT DV_WEB_DEPS)
  message(FATAL_ERROR "the browser build is made by scripts/build-web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${DV_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${DV_WEB_DEPS})
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/shim)
# The shim's coroutines are std::experimental's, which this clang (14) warns about at every use.
add_compile_options(-Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM ${DV_WEB_DEPS}/include)
# Threads where the page is cross-origin isolated; the single-thread build (OFF) is what the page
# loads where it is not, and its libraries are built without threads too.
option(DV_WEB_THREADS "Build the browser version with threads" ON)
if(DV_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
set(DV_TESTS OFF CACHE BOOL "" FORCE)
set(DV_BENCH OFF CACHE BOOL "" FORCE)

# WebGL 2 is OpenGL ES 3.0; OpenAL is emscripten's own, over Web Audio.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
add_library(PkgConfig::DV_GLES INTERFACE IMPORTED)
set_target_properties(PkgConfig::DV_GLES PROPERTIES INTERFACE_LINK_OPTIONS
  "-sUSE_WEBGL2=1;-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2;-sFULL_ES3=1")
add_library(PkgConfig::DV_IMGUI INTERFACE IMPORTED)
set_target_properties(PkgConfig::DV_IMGUI PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${DV_WEB_DEPS}/include/imgui;${DV_WEB_DEPS}/include/stb"
  INTERFACE_LINK_LIBRARIES "${DV_WEB_DEPS}/lib/libimgui.a;${DV_WEB_DEPS}/lib/libstb.a")
set(DV_IMGUI_BACKENDS ${DV_WEB_DEPS}/share/imgui)
set(DV_IMGUI_BACKENDS_INCLUDE ${DV_WEB_DEPS}/include/imgui/backends)
