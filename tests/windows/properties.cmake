# The Windows tests: each wine test file starts from its own copy of one wine prefix, made
# once for the suite by windows.prefix (wineboot: tens of seconds on a busy machine, and a
# browser slot as it works a core), and waits out the launcher's idle end; only one runs
# wine at a time. windows.browser keeps a core half busy and takes a browser slot;
# windows.serve mostly waits (some 4 CPU-seconds in 40 s, 20 of them for the launcher's
# idle end) and takes none.
set(wine_template ${CMAKE_BINARY_DIR}/wine-prefix)
foreach(name windows.serve windows.browser)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QUILLORA_WINE_TEMPLATE=${wine_template}")
  endif()
endforeach()
if(TEST windows.browser)
  set_tests_properties(windows.browser PROPERTIES RESOURCE_GROUPS browsers:1)
endif()

# The cross build (set up by tools/build) is made here, first, beside the suite's
# lighter starting tests and the launcher's two files that hold both browser slots, rather
# than before the suite; a build already made is quick.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(MINGW_CXX)
  add_test(NAME windows.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_SOURCE_DIR}/build-win -j 2)
  set_tests_properties(windows.build PROPERTIES FIXTURES_SETUP windows_programs COST 500)
  add_test(NAME windows.prefix COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/make-prefix.mjs ${wine_template})
  set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP windows_programs
    COST 450 RESOURCE_GROUPS browsers:1 TIMEOUT 600)
endif()
