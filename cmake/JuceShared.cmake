# The JUCE modules compiled once into one static library that the program, the tests,
# the benchmarks and the test host share. The plug-in builds its own copy through
# juce_add_plugin, because its client wrapper needs the plug-in's own definitions.

# Module options every target of ours uses, the plug-in's own JUCE copy included.
set(BRISQUALEN_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_LOG_ASSERTIONS=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
)

set(BRISQUALEN_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_processors)

add_library(brisqualen_juce STATIC)
target_link_libraries(brisqualen_juce
  PRIVATE ${BRISQUALEN_JUCE_MODULES}
  PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
# Debian's JUCE reads images through the system libpng and libjpeg.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  target_link_libraries(brisqualen_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_compile_definitions(brisqualen_juce PUBLIC ${BRISQUALEN_JUCE_DEFINITIONS}
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
# Consumers see the modules' headers and definitions, but do not compile their sources again.
target_include_directories(brisqualen_juce INTERFACE
  $<TARGET_PROPERTY:brisqualen_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(brisqualen_juce INTERFACE
  $<TARGET_PROPERTY:brisqualen_juce,COMPILE_DEFINITIONS>)

# The Windows cross build: JUCE's image code uses the static libpng and libjpeg-turbo that
# scripts/setup-windows.sh builds, and MinGW's static zlib. Every target that compiles JUCE's
# graphics module (this library, the plug-in's own copy) takes them.
set(BRISQUALEN_WIN_DEPS "${CMAKE_SOURCE_DIR}/build/win-deps" CACHE PATH "Static Windows libraries")
function(brisqualen_use_windows_image_libs target visibility)
  if(WIN32)
    target_include_directories(${target} BEFORE PRIVATE
      "${CMAKE_SOURCE_DIR}/cmake/win-shim" "${BRISQUALEN_WIN_DEPS}/include")
    target_link_libraries(${target} ${visibility}
      "${BRISQUALEN_WIN_DEPS}/lib/libpng.a" "${BRISQUALEN_WIN_DEPS}/lib/libjpeg.a"
      /usr/x86_64-w64-mingw32/lib/libz.a)
  endif()
endfunction()
brisqualen_use_windows_image_libs(brisqualen_juce PUBLIC)

# A VST3 module shares its process with the host and with the plug-ins it hosts, so it exports
# its entry points only. Hidden visibility (top-level CMakeLists.txt) keeps our own symbols in;
# the standard library's template instances stay visible whatever the preset, so on Linux a
# version script hides them too. On Windows only the entry points are marked for export.
function(brisqualen_export_vst3_entry_points_only target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(map "${CMAKE_SOURCE_DIR}/cmake/vst3-exports.map")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
  endif()
endfunction()

# A VST3 bundle compiled with a patched copy of JUCE's VST3 client (juce_VST3_Wrapper.cpp)
# instead of Debian's. The copy is made at configure time, the patches applied in the order
# given; the build stops there when one no longer applies exactly to the installed JUCE.
# Other bundles keep Debian's client.
function(brisqualen_use_patched_vst3_client target)
  set(patch_files ${ARGN})
  get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
  set(original "${modules}/juce_audio_plugin_client")
  set(copy "${CMAKE_BINARY_DIR}/juce-vst3-client/juce_audio_plugin_client")
  set(staging "${CMAKE_BINARY_DIR}/juce-vst3-client/staging")
  find_program(PATCH_PROGRAM patch REQUIRED)

  # The module's other files as they are (file(COPY) keeps their times), the wrapper patched.
  file(COPY "${original}" DESTINATION "${CMAKE_BINARY_DIR}/juce-vst3-client"
       PATTERN "juce_VST3_Wrapper.cpp" EXCLUDE)
  file(REMOVE_RECURSE "${staging}")
  file(MAKE_DIRECTORY "${staging}/VST3")
  file(COPY "${original}/VST3/juce_VST3_Wrapper.cpp" DESTINATION "${staging}/VST3")
  foreach(patch_file IN LISTS patch_files)
    execute_process(
      COMMAND "${PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -d "${staging}" -i "${patch_file}"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch_file} no longer applies to ${original}/VST3/juce_VST3_Wrapper.cpp:\n${output}")
    endif()
  endforeach()
  file(COPY_FILE "${staging}/VST3/juce_VST3_Wrapper.cpp" "${copy}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)
  file(REMOVE_RECURSE "${staging}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${patch_files} "${original}/VST3/juce_VST3_Wrapper.cpp")

  # Debian's client sources reach every wrapper target through the interface library; a
  # target that asks for the patched copy takes that instead of Debian's VST3 one.
  get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  set(vst3_source "${original}/juce_audio_plugin_client_VST3.cpp")
  if(NOT vst3_source IN_LIST client_sources AND NOT client_sources MATCHES "BRISQUALEN_PATCHED_VST3_CLIENT")
    message(FATAL_ERROR "JUCE's VST3 client sources lack ${vst3_source}: ${client_sources}")
  endif()
  list(TRANSFORM client_sources REPLACE "^${vst3_source}$"
       "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:BRISQUALEN_PATCHED_VST3_CLIENT>>>:${vst3_source}>")
  set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")
  set_property(TARGET ${target} PROPERTY BRISQUALEN_PATCHED_VST3_CLIENT ON)
  target_sources(${target} PRIVATE "${copy}/juce_audio_plugin_client_VST3.cpp")
endfunction()
