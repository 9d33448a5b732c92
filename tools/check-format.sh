#!/bin/sh
# Fails when a source file differs from what .clang-format makes of it; prints the differences.
# Run from the top of the tree: tools/check-format.sh [clang-format]
set -eu
# find fails when one of the runs fails.
exec find core qt win32 tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    -exec "${1:-clang-format}" --dry-run --Werror {} +
