# Turns the options of a command's --help text (two-space indent, option, two or more spaces,
# description, continuation lines indented further) into man-page .TP entries.
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  return s
}
function flush() {
  if (opt == "") return
  print ".TP"
  print ".B " esc(opt)
  text = esc(desc)
  sub(/^[.']/, "\\\\\\&&", text)
  print text
  opt = ""; desc = ""
}
/^[^ ]/ { flush(); next }
/^  -/ {
  flush()
  line = substr($0, 3)
  split_at = match(line, /  +/)
  if (split_at) { opt = substr(line, 1, split_at - 1); desc = substr(line, split_at + RLENGTH) }
  else { opt = line; desc = "" }
  next
}
/^   +[^ ]/ {
  if (opt == "") next
  t = $0; sub(/^ +/, "", t)
  desc = (desc == "" ? t : desc " " t)
  next
}
/^ *$/ { flush() }
END { flush() }
