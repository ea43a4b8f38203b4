# Writes the web page's script from dist/web/page.js, whose line holding
# @TEST_PAGE_PART@ is replaced by the test page's part (PART, a file) or, for
# the page players get, by nothing. Run by the build (cmake/Web.cmake):
#
#   cmake -DIN=page.js [-DPART=test-page.js] -DOUT=FILE -P WebPage.cmake
#
# Both pages so come from one script and cannot drift apart.
file(READ "${IN}" text)
string(REGEX MATCHALL "[^\n]*@TEST_PAGE_PART@[^\n]*\n" marks "${text}")
list(LENGTH marks count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${IN} must hold the line @TEST_PAGE_PART@ once, not ${count} times")
endif()
set(part "")
if(PART)
  file(READ "${PART}" part)
endif()
string(REPLACE "${marks}" "${part}" text "${text}")
file(WRITE "${OUT}" "${text}")
