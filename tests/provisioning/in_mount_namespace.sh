#!/bin/sh
# Runs a test program in a user and mount namespace of its own, where it may mount a
# file system without touching the machine's. Exit status 77 (skipped) where the
# system allows no such namespace.
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "SKIP: no user and mount namespace can be made here"
  exit 77
fi
# Tells the test that its mounts stay in this namespace.
export TESSARO_OWN_MOUNT_NAMESPACE=1
exec unshare --user --map-root-user --mount "$@"
