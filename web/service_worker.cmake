# Writes DIR/service-worker.js from TEMPLATE for the page in DIR: the files it
# keeps (FILES, a ;-list; ON_DEMAND those it keeps once they are loaded) and a
# cache name made from all their contents.
#   cmake -DDIR=... -DTEMPLATE=... -DFILES=... -DON_DEMAND=... -P service_worker.cmake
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
set(on_demand "")
foreach(f IN LISTS ON_DEMAND)
  if(EXISTS "${DIR}/${f}")
    file(SHA256 "${DIR}/${f}" hash)
    string(APPEND contents "${f} ${hash}\n")
    list(APPEND on_demand "\"${f}\"")
  endif()
endforeach()
list(JOIN on_demand ", " ON_DEMAND_FILES)
string(SHA256 BUILD_ID "${contents}")
string(SUBSTRING "${BUILD_ID}" 0 16 BUILD_ID)
list(JOIN quoted ", " CACHED_FILES)
configure_file("${TEMPLATE}" "${DIR}/service-worker.js" @ONLY)
