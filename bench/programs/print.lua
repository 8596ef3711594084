for i = 0, 99999 do
  io.write(string.format("line %d: %x %s %c\n", i, i * 7, "text", 97 + i % 26))
end
