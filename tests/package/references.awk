# Prints the files and folders a document names, one "LINE<TAB>NAME" a line,
# for the package test to look up in the zip. NAME has / for \ and no leading
# ./; a folder ends in /.
#   awk -f references.awk [-v plain=1] FILE
# In Markdown (the default) the names come from link targets and from code:
# `spans` (a span may run over lines) and fenced blocks. In plain text
# (plain=1, README.txt) every word is a candidate. Of those words, a name is
# one that ends in a separator, has an extension (a dot, then a letter: not
# 5.0), or starts with a letter and holds a separator (x64\atshost, not
# 40km/h). Absolute paths (C:\..., /...), parent folders (..), URLs,
# placeholders (<...>, *) and a bare extension (.ini) name nothing in the zip;
# a finding's line (doorctl.ini:6) and anchors in links (#...) are dropped.

function candidates(text, line,    n, i, words, w) {
    n = split(text, words, /[[:space:]=,;()"'<>|[\]{}]+/)
    for (i = 1; i <= n; i++) {
        w = words[i]
        gsub(/\\/, "/", w)
        sub(/[.:!?]+$/, "", w)           # the sentence's punctuation
        sub(/(:[0-9]+)+$/, "", w)        # a finding's file:line
        if (w == "" || w ~ /^[A-Za-z]:/ || w ~ /^[\/~%$]/ || w ~ /^\.\./ || w ~ /[*?]/ || w ~ /:\/\//) continue
        if (w !~ /^[A-Za-z0-9_.\/-]+$/) continue
        sub(/^(\.\/)+/, "", w)
        if (w ~ /^\.[A-Za-z0-9]+$/) continue
        if (w ~ /\/$/ || w ~ /[^\/]\.[A-Za-z][A-Za-z0-9]*$/ || w ~ /^[A-Za-z][^\/]*\/./) print line "\t" w
    }
}

function link(target, line) {
    sub(/#.*$/, "", target)
    sub(/[[:space:]].*$/, "", target)   # a title after the target
    if (target == "" || target ~ /^[a-z]+:/) return
    candidates(target, line)
}

plain {
    candidates($0, FNR)
    next
}

# Fenced code blocks: every line is code.
/^[[:space:]]*```/ {
    fenced = !fenced
    next
}
fenced {
    candidates($0, FNR)
    next
}

{
    rest = $0
    while (rest != "") {
        if (open) {
            i = index(rest, "`")
            if (i == 0) {
                span = span " " rest
                rest = ""
                continue
            }
            candidates(span " " substr(rest, 1, i - 1), spanLine)
            open = 0
            rest = substr(rest, i + 1)
            continue
        }
        i = index(rest, "`")
        head = i ? substr(rest, 1, i - 1) : rest
        # Links in the prose before the next span: ](target)
        while (match(head, /\]\([^)]*\)/)) {
            link(substr(head, RSTART + 2, RLENGTH - 3), FNR)
            head = substr(head, RSTART + RLENGTH)
        }
        if (i == 0) break
        rest = substr(rest, i + 1)
        open = 1
        span = ""
        spanLine = FNR
    }
    # A paragraph ends a span that was never closed.
    if (open && $0 ~ /^[[:space:]]*$/) open = 0
}
