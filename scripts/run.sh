#!/usr/bin/env bash
# Installs what is missing, builds, and starts ve on a sample style.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
sample="resources/styles/Sample.vef"
if [ -f "$sample" ]; then
  exec build/shell/ve "$sample"
else
  exec build/shell/ve
fi
