# Sourced by the build scripts: QM_LAUNCHER holds CMake's compiler-launcher options for ccache
# when it is installed (scripts/setup.sh installs it), and is empty otherwise. Paths under the
# source tree are hashed relative to it and the working directory is left out, so that a build
# in another clone of the same code is served from the cache too.
QM_LAUNCHER=()
if command -v ccache > /dev/null; then
  QM_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
