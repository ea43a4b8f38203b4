# Writes the page's service worker (dist/web/sw.js) for the files of a
# built page, every file at the top of its folder (the page, its program and
# data, the manifest and the icons; not the licences below it): each file
# with its SHA-256, and the version, a hash of them all and of the worker's
# own code, which names the worker's cache. Any changed file so makes a new
# worker with a cache of its own, and the browser fetches the new version. Run by the build (cmake/WebApp.cmake), after
# every file is in place:
#
#   cmake -DDIR=FOLDER -DIN=sw.js -P WebOffline.cmake
#
# writes FOLDER/sw.js.
cmake_minimum_required(VERSION 3.20)  # IN_LIST, and no @VAR@ expanded
if(NOT DIR OR NOT IN)
  message(FATAL_ERROR "usage: cmake -DDIR=FOLDER -DIN=sw.js -P WebOffline.cmake")
endif()
file(GLOB FILES LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
list(REMOVE_ITEM FILES sw.js)
list(SORT FILES)
foreach(needed index.html page.js vysadek.js vysadek.wasm vysadek.data)
  if(NOT needed IN_LIST FILES)
    message(FATAL_ERROR "${DIR}/${needed} is missing: the service worker would lack it")
  endif()
endforeach()
set(list "")
set(all "")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" sha)
  if(list)
    string(APPEND list ",\n")
  endif()
  string(APPEND list "  [\"${name}\", \"${sha}\"]")
  string(APPEND all "${name} ${sha}\n")
endforeach()
file(SHA256 "${IN}" sha)
string(APPEND all "(worker) ${sha}\n")
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${IN}" text)
foreach(mark @VERSION@ @FILES@)
  string(FIND "${text}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${IN} must hold ${mark}")
  endif()
endforeach()
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "[\n${list}\n]" text "${text}")
# Written only when it changes, so that a build with nothing new leaves the
# worker (and the players' caches) alone.
set(out "${DIR}/sw.js")
set(old "")
if(EXISTS "${out}")
  file(READ "${out}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${out}" "${text}")
endif()
