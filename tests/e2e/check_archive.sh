#!/bin/bash
# Holds an archive the program made against other zip tools: each must
# accept it, and the names it holds, read as Windows reads them (GBK, or
# UTF-8 where the entry says so), must be exactly those the test recorded.
# zipinfo is not asked for the names: it garbles those marked UTF-8.
# Usage: check_archive.sh ARCHIVE NAMES-FILE
set -euo pipefail
archive="$1" names="$2"
unzip -tq "$archive"
zipinfo -1 "$archive" >/dev/null
diff <(python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    print(i.filename if i.flag_bits & 0x800 else i.filename.encode("cp437").decode("gbk"))' "$archive") "$names"
python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$archive"
7z t "$archive" >/dev/null
echo "check_archive: $archive accepted by unzip, zipinfo, Python's zipfile and 7-Zip"
