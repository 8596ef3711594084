local total = 0
for i = 0, 99999 do
  local text = string.format("line %d: %x %s %c\n", i, i * 7, "text", 97 + i % 26)
  total = total + #text
end
if total < 1000000 then error("FAIL output") end
