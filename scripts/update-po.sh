#!/usr/bin/env bash
# The message catalogue's template and translations, from the sources.
#   scripts/update-po.sh            remakes po/doorctl.pot with xgettext and
#                                   merges it into each po/*.po (new texts come
#                                   in untranslated, changed ones fuzzy)
#   scripts/update-po.sh --check    changes nothing; fails when the template
#                                   is not the one the sources make, or a
#                                   translation is not complete (a text of the
#                                   template untranslated or fuzzy, a text the
#                                   template no longer has, placeholders that
#                                   differ)
# Needs gettext (scripts/install-deps.sh messages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=no
[[ ${1:-} == --check ]] && check=yes

# The sources a person's texts come from; their tests say nothing to a user.
mapfile -t sources < <(find host recorder os -name tests -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The markers of po/messages.h. File names without line numbers, so that a
# change elsewhere in a file leaves the template as it is.
xgettext --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: \
  --add-location=file --sort-by-file --package-name=doorctl \
  --keyword= --keyword=tr --keyword=trf --keyword=trn:1,2 --keyword=trnf:1,2 \
  --keyword=trc:1c,2 --keyword=trcf:1c,2 --keyword=N_ --keyword=NC_:1c,2 \
  --flag=tr:1:no-c-format --flag=trc:2:no-c-format --flag=trn:1:no-c-format \
  --flag=trn:2:no-c-format --flag=N_:1:no-c-format --flag=NC_:2:no-c-format \
  --flag=trf:1:c-format --flag=trcf:2:c-format --flag=trnf:1:c-format --flag=trnf:2:c-format \
  -o "$scratch/doorctl.pot" "${sources[@]}"
# What each settings key sets and what turns off without it, from the key
# table (settings/keys.h), which lint's findings name.
xgettext --language=C++ --from-code=UTF-8 --add-location=file --join-existing \
  --keyword= --keyword=integer:5 --keyword=binding:5 --keyword=positive:1 \
  --keyword=offWithoutKey:1 --flag=integer:5:no-c-format --flag=binding:5:no-c-format \
  --flag=positive:1:no-c-format --flag=offWithoutKey:1:no-c-format \
  -o "$scratch/doorctl.pot" settings/keys.h
# The slots' and beacons' meanings, which the desk cab shows.
xgettext --language=C++ --from-code=UTF-8 --add-location=file --join-existing \
  --keyword= --keyword=meaningText --flag=meaningText:1:no-c-format \
  -o "$scratch/doorctl.pot" abi/slots.h
# The desk cab's scripts, with the same markers, and the texts written in its
# page, which it takes as keys as they stand (web/page/words.js says which):
# those as N_ lines, under the page's name.
mkdir -p "$scratch/web/page"
python3 scripts/page-texts.py web/page/cab.html >"$scratch/web/page/cab.html"
xgettext --language=JavaScript --from-code=UTF-8 --add-location=file --join-existing \
  --keyword= --keyword=tr --keyword=trf --keyword=trc:1c,2 --keyword=N_ \
  --flag=tr:1:no-c-format --flag=trc:2:no-c-format --flag=N_:1:no-c-format \
  --flag=trf:1:c-format -o "$scratch/doorctl.pot" web/page/*.js
xgettext --language=JavaScript --from-code=UTF-8 --add-location=file --join-existing \
  --keyword= --keyword=N_ --flag=N_:1:no-c-format -D "$scratch" \
  -o "$scratch/doorctl.pot" web/page/cab.html
# The slots' meanings and their few letters, from the slot table
# (abi/slots.h), which the timeline shows: its rows as calls of NC_, in a
# file of the same name, so that xgettext reads them with their place.
mkdir -p "$scratch/slots/abi"
python3 - abi/slots.h > "$scratch/slots/abi/slots.h" <<'PYTHON'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
row = re.compile(r'\{k\w+,\s*"[^"]*",\s*(?:meaningText\()?("[^"]*")\)?,\s*(?:true|false),\s*("[^"]*"),\s*"[^"]*"\}')
for meaning, label in row.findall(text):
    print(f'NC_("slot meaning", {meaning}); NC_("slot label", {label});')
PYTHON
(cd "$scratch/slots" && xgettext --language=C++ --from-code=UTF-8 --add-location=file \
  --join-existing --keyword= --keyword=NC_:1c,2 --flag=NC_:2:no-c-format \
  -o "$scratch/doorctl.pot" abi/slots.h)
# The creation time is the one line that differs between two runs; the
# texts are ASCII, the translations UTF-8.
sed -i -e '/^"POT-Creation-Date:/d' -e 's/charset=CHARSET/charset=UTF-8/' \
  -e '1s/.*/# The texts of doorctl'"'"'s desk programs, made by scripts\/update-po.sh./' \
  -e '/^# Copyright (C) YEAR/d' -e '/^# FIRST AUTHOR/d' "$scratch/doorctl.pot"

if [[ $check == no ]]; then
  cp "$scratch/doorctl.pot" po/doorctl.pot
  for po in po/*.po; do
    msgmerge --quiet --update --backup=none --add-location=file "$po" po/doorctl.pot
  done
  exit 0
fi

failed=0
if ! diff -u po/doorctl.pot "$scratch/doorctl.pot"; then
  echo "po/doorctl.pot is not the template the sources make: run scripts/update-po.sh" >&2
  failed=1
fi
for po in po/*.po; do
  # Every text of the template translated, none fuzzy...
  msgcmp "$po" po/doorctl.pot || failed=1
  # ...and none the template does not have.
  msgcmp --use-untranslated po/doorctl.pot "$po" || failed=1
  if grep -q '^#, .*fuzzy' "$po"; then
    echo "$po: a fuzzy entry is no translation" >&2
    failed=1
  fi
  # Placeholders and the header.
  msgfmt --check --statistics -o /dev/null "$po" || failed=1
done
exit $failed
