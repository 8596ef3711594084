local buf = {}
for i = 0, 1023 do buf[i] = (i * 7 + 3) & 255 end
local crc = 0xFFFFFFFF
for round = 1, 500 do
  for i = 0, 1023 do
    crc = crc ~ buf[i]
    for k = 1, 8 do
      if crc & 1 ~= 0 then crc = (crc >> 1) ~ 0xEDB88320 else crc = crc >> 1 end
    end
  end
end
crc = crc ~ 0xFFFFFFFF
if crc ~= 49153 * 65536 + 13919 then error("FAIL crc " .. crc) end
