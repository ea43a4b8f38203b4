# cmake -DFROM=native/game -DTO=game -DPROGRESS_FILE=data/al0.dat
#       -DPROGRESS_VALUE=1 -P CopyData.cmake
# Copies data/ and levely/ as the data tool made them. The progress file is
# not copied (the native folder's may have been played on): as the data tool
# does, a fresh one is written when the game folder has none, and never
# overwritten.
foreach(sub data levely)
  file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/${sub}/*")
  foreach(f IN LISTS files)
    if(f MATCHES "(\\.tmp|/\\.vysadek-write-test)$" OR f STREQUAL PROGRESS_FILE)
      continue()
    endif()
    get_filename_component(dir "${TO}/${f}" DIRECTORY)
    file(COPY "${FROM}/${f}" DESTINATION "${dir}")
  endforeach()
endforeach()
if(NOT EXISTS "${TO}/${PROGRESS_FILE}")
  file(WRITE "${TO}/${PROGRESS_FILE}" "${PROGRESS_VALUE}\r\n")
endif()
