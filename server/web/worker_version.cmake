# Writes the page's service worker into FOLDER, its cache named after a
# digest of the worker and of every other file of the page there: any change
# of the page makes a new worker, which keeps the new files and deletes the
# old ones' cache.
#   cmake -DWORKER=server/web/service-worker.js -DFOLDER=<the page> -P worker_version.cmake
file(REAL_PATH "${FOLDER}" FOLDER)
file(GLOB_RECURSE files RELATIVE "${FOLDER}" "${FOLDER}/*")
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
file(READ "${WORKER}" worker)
set(digested "${worker}")
foreach(file IN LISTS files)
  file(SHA256 "${FOLDER}/${file}" digest)
  string(APPEND digested "${file} ${digest}\n")
endforeach()
string(SHA256 version "${digested}")
string(SUBSTRING "${version}" 0 16 version)
string(REPLACE "@PAGE_VERSION@" "${version}" worker "${worker}")
file(WRITE "${FOLDER}/service-worker.js" "${worker}")
