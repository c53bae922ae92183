#!/bin/sh
# makensis for a 64-bit installer. CPack passes its extra makensis arguments on as one
# line split at spaces, so the target, which needs a space, is set here.
exec makensis "-XTarget amd64-unicode" "$@"
