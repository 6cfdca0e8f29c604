# The Windows tests: each wine test file makes its own wine prefix (tens of seconds on a
# busy machine) and waits out the launcher's idle end, and only one runs wine at a time.
foreach(name windows.serve windows.browser)
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine PROCESSORS 2)
  endif()
endforeach()
