local s = 0
for i = 0, 999 do
  for j = 0, 999 do
    s = (s + i * j + (i ~ j)) % 1000003
  end
end
if s ~= 713506 then error("FAIL loop " .. s) end
