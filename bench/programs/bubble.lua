local a = {}
local x, sum = 1, 0
for i = 0, 999 do
  x = (x * 75 + 74) % 65537
  a[i] = x
  sum = sum + x
end
for i = 0, 998 do
  for j = 0, 998 - i do
    if a[j] > a[j + 1] then a[j], a[j + 1] = a[j + 1], a[j] end
  end
end
for i = 0, 998 do
  if a[i] > a[i + 1] then error("FAIL bubble order at " .. i) end
end
if sum ~= 33109895 or a[0] ~= 69 or a[999] ~= 65455 then
  error("FAIL bubble " .. sum .. " " .. a[0] .. " " .. a[999])
end
