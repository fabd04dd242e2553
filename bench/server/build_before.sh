# Sourced by the benchmarks that run an older server beside this tree's:
# build_before COMMIT FOLDER TARGET... builds those targets of COMMIT once,
# from `git archive`, into FOLDER/build (FOLDER/source holds its sources).
build_before() {
  local commit=$1 folder=$2
  shift 2
  [ -x "$folder/build/server/vimba-server" ] && return
  echo "building the server of $commit in $folder" >&2
  rm -rf "$folder"
  mkdir -p "$folder/source"
  git -C "$root" archive "$commit" | tar -x -C "$folder/source"
  cmake -S "$folder/source" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMBA_TESTS=OFF \
    -DVIMBA_SERVER=ON > /dev/null
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$folder/build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" "${targets[@]}" > /dev/null
}
