local buf = {}
for i = 0, 255 do buf[i] = i end
for round = 0, 1999 do
  for i = 0, 255 do
    buf[i] = (buf[i] + round) & 255
    buf[i] = (buf[i] * 5) & 255
    buf[i] = (buf[i] - i) & 255
  end
end
local sum = 0
for i = 0, 255 do sum = (sum * 31 + buf[i]) % 1000003 end
if sum ~= 969082 then error("FAIL bytes " .. sum) end
