#!/bin/bash
# Holds an archive the program made against other zip tools: each must
# accept it, and zipinfo must list exactly the names the test recorded.
# Usage: check_archive.sh ARCHIVE NAMES-FILE
set -euo pipefail
archive="$1" names="$2"
unzip -tq "$archive"
diff <(zipinfo -1 "$archive") "$names"
python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$archive"
7z t "$archive" >/dev/null
echo "check_archive: $archive accepted by unzip, zipinfo, Python's zipfile and 7-Zip"
