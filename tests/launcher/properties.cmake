# The launcher's lifetime tests wait in real time (80-85 s with no heartbeat; a chain of
# heartbeats, then 20-26 s); the window test runs a real browser for about 90 s.
set_tests_properties(launcher.grace launcher.heartbeat PROPERTIES TIMEOUT 240)
if(TEST launcher.window)
  set_tests_properties(launcher.window PROPERTIES TIMEOUT 360)
endif()
