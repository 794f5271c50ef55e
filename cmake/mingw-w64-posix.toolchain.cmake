# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix threads: the win32 flavour
# has no std::mutex). Everything links statically, so no MinGW DLL travels with the files.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRISQUALEN_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# BOTH, so Debian's JUCE CMake package (which runs the native juceaide) is found.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The host's JUCE package: its CMake API and the native juceaide serve the cross build too.
file(GLOB _brisqualen_juce_dirs /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
if(_brisqualen_juce_dirs AND NOT JUCE_DIR)
  list(GET _brisqualen_juce_dirs 0 JUCE_DIR)
  set(JUCE_DIR "${JUCE_DIR}" CACHE PATH "")
endif()
