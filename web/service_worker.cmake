# Writes DIR/service-worker.js from TEMPLATE for the page in DIR: the files it
# keeps (FILES, a ;-list) and a cache name made from their contents.
#   cmake -DDIR=... -DTEMPLATE=... -DFILES=... -P service_worker.cmake
set(contents "")
set(quoted "")
foreach(f IN LISTS FILES)
  file(SHA256 "${DIR}/${f}" hash)
  string(APPEND contents "${f} ${hash}\n")
  if(f STREQUAL "index.html")
    set(f "./")  # the page's own address
  endif()
  list(APPEND quoted "\"${f}\"")
endforeach()
string(SHA256 BUILD_ID "${contents}")
string(SUBSTRING "${BUILD_ID}" 0 16 BUILD_ID)
list(JOIN quoted ", " CACHED_FILES)
configure_file("${TEMPLATE}" "${DIR}/service-worker.js" @ONLY)
