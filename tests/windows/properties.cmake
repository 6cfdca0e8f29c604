# The Windows tests: each wine test file makes its own wine prefix (tens of seconds on a
# busy machine, keeping a core busy like a browser) and waits out the launcher's idle end;
# only one runs wine at a time.
foreach(name windows.serve windows.browser)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine RESOURCE_GROUPS browsers:1)
  endif()
endforeach()
