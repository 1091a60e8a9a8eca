# Writes the service worker with the build's version: a digest of the files it keeps, so every new
# build is a new worker. cmake -DSITE=DIR -DTEMPLATE=sw.js -P StampVersion.cmake
set(digest "")
foreach(f numerge.js numerge.wasm numerge.data index.html numerge-page.js manifest.webmanifest)
    file(SHA256 ${SITE}/${f} one)
    string(APPEND digest ${one})
endforeach()
string(SHA256 NUMERGE_WEB_VERSION "${digest}")
string(SUBSTRING ${NUMERGE_WEB_VERSION} 0 16 NUMERGE_WEB_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
