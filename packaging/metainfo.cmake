# Writes the metainfo from its template. Where the project is published
# (HOMEPAGE, https://...), the metainfo gets that address and the gallery's
# pictures as its screenshots, at HOMEPAGE/gallery/; without one it has neither.
#   include(metainfo.cmake) and write_metainfo(TEMPLATE OUT HOMEPAGE), with
#   VANTIMOR_APP_ID, PROJECT_VERSION and VANTIMOR_RELEASE_DATE set; or
#   cmake -DTEMPLATE=... -DOUT=... -DHOMEPAGE=... -DVANTIMOR_APP_ID=...
#         -DPROJECT_VERSION=... -DVANTIMOR_RELEASE_DATE=... -P metainfo.cmake

# The screenshots: the gallery's file, then its caption.
set(metainfo_screenshots
  "mode-key-7-solid.png" "Key 7, mode 12: 640 × 480 in 16 colours, solid faces"
  "menu.png" "The menu of the graphics modes"
  "mode-key-3.png" "Key 3, mode 7: 320 × 200 in 16 colours, two pages"
  "mode-key-5.png" "Key 5, mode 9: 640 × 350 in 16 colours, two pages")

function(write_metainfo template out homepage)
  set(VANTIMOR_METAINFO_WEB "")
  if(homepage)
    # Written into XML: an address with nothing XML would read as markup.
    if(NOT homepage MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%-]*)?$")
      message(FATAL_ERROR "VANTIMOR_HOMEPAGE must be a plain https:// address, not \"${homepage}\"")
    endif()
    string(REGEX REPLACE "/+$" "" homepage "${homepage}")
    set(web "\n  <url type=\"homepage\">${homepage}/</url>\n  <screenshots>\n")
    set(kind "default")
    list(LENGTH metainfo_screenshots count)
    math(EXPR last "${count} - 1")
    foreach(at RANGE 0 ${last} 2)
      math(EXPR caption_at "${at} + 1")
      list(GET metainfo_screenshots ${at} file)
      list(GET metainfo_screenshots ${caption_at} caption)
      string(APPEND web "    <screenshot type=\"${kind}\">\n      <caption>${caption}</caption>\n"
        "      <image type=\"source\">${homepage}/gallery/${file}</image>\n    </screenshot>\n")
      set(kind "extra")
    endforeach()
    string(APPEND web "  </screenshots>")
    set(VANTIMOR_METAINFO_WEB "${web}")
  endif()
  configure_file("${template}" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  write_metainfo("${TEMPLATE}" "${OUT}" "${HOMEPAGE}")
endif()
