# The walls of the house, read from the sources: cmake -DROOT=<source dir> -P Walls.cmake
#   common/ includes nothing of app/ or plugin/; plugin/ nothing of app/;
#   the view knows the engine only through the protocol (only NativeView binds them);
#   the code of the MIDI and audio threads (app/engine, plugin/SynthCopyEngine) includes no GUI code;
#   platform #if only in common/platform;
#   tests/ mirrors the source: every folder of tests holds the tests of a source folder of
#   the same path (fixtures/ holds the shared harnesses).
set(faults "")

function(headers_of out)
  set(names "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE hs RELATIVE ${ROOT} ${ROOT}/${dir}/*.h)
    foreach(h IN LISTS hs)
      get_filename_component(n ${h} NAME)
      list(APPEND names ${n})
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Adds a fault for every file under <dirs> (minus <except> regex) including one of <names>.
function(forbid what names except)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    foreach(f IN LISTS files)
      if(except AND f MATCHES "${except}")
        continue()
      endif()
      file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" inc "${line}")
        get_filename_component(n "${inc}" NAME)
        foreach(bad IN LISTS names)
          if(n STREQUAL bad OR inc MATCHES "^${bad}")
            set(faults "${faults}\n  ${f}: ${what}: ${inc}" PARENT_SCOPE)
            set(faults "${faults}\n  ${f}: ${what}: ${inc}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()

headers_of(app_headers app)
headers_of(plugin_headers plugin)
headers_of(engine_headers app/engine)
headers_of(view_headers app/view)
headers_of(style_headers common/style)

forbid("common includes app or plugin" "${app_headers};${plugin_headers}" "" common)
forbid("plugin includes app" "${app_headers}" "" plugin)
forbid("the view reaches the engine past the protocol" "${engine_headers}" "^app/view/NativeView\\." app/view)
set(gui juce_gui_basics juce_gui_extra ${view_headers} ${style_headers})
forbid("MIDI or audio thread code includes GUI code" "${gui}" "" app/engine)
forbid("MIDI or audio thread code includes GUI code" "${gui}" "^plugin/(DremHost|Editor|KeyDisplay|Calibration|CopySet|HostState|PluginEntry|SynthWindow|OnMessage)" plugin)

file(GLOB_RECURSE ours RELATIVE ${ROOT} ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/common/*.cpp ${ROOT}/common/*.h
     ${ROOT}/plugin/*.cpp ${ROOT}/plugin/*.h)
foreach(f IN LISTS ours)
  if(f MATCHES "^common/platform/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*(if|elif|ifdef|ifndef).*(_WIN32|_WIN64|JUCE_WINDOWS|JUCE_LINUX|JUCE_MAC|__linux__|__APPLE__)")
  foreach(line IN LISTS lines)
    set(faults "${faults}\n  ${f}: platform #if outside common/platform: ${line}")
  endforeach()
endforeach()

file(GLOB_RECURSE test_files RELATIVE ${ROOT}/tests ${ROOT}/tests/*Test.cpp)
foreach(t IN LISTS test_files)
  get_filename_component(dir ${t} DIRECTORY)
  if(dir MATCHES "^fixtures(/|$)")
    continue()
  endif()
  if(NOT IS_DIRECTORY ${ROOT}/${dir})
    set(faults "${faults}\n  tests/${t}: no source folder ${dir}/")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Walls broken:${faults}")
endif()
message(STATUS "Walls hold")
