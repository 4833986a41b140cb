#!/bin/sh
# Compiler launcher: ccache, told that precompiled headers' macros and time
# stamps may be trusted, for every compile but that of a precompiled header.
# gcc's precompiled header keeps what it read in a form that does not survive
# a restore from a cache entry made in another checkout (a later #pragma once
# misses and the batch fails with redefinitions); a build makes only three.
# Usage: ccache_launch.sh CCACHE COMPILER ARGS...
ccache=$1
shift
# The output file decides: a clang compile that uses a precompiled header
# names the .pch among its inputs and still goes through ccache.
out=
prev=
for arg in "$@"; do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
done
case $out in
*.gch | *.pch) exec "$@" ;;
esac
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_SLOPPINESS
exec "$ccache" "$@"
