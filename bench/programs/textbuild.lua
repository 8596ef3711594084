local total, longest = 0, 0
for i = 0, 19999 do
  local cmd = "AT+CMGS=\"+49"
  local part = "170"
  part = part .. "12345"
  cmd = cmd .. part
  cmd = cmd .. string.char(48 + i % 10)
  if i % 3 == 0 then
    cmd = cmd .. "\",145"
  else
    cmd = cmd .. "\",129,0"
  end
  cmd = cmd .. "\r"
  local length = #cmd
  total = total + length
  if length > longest then longest = length end
end
if total ~= 566666 or longest ~= 29 then error("FAIL textbuild " .. total .. " " .. longest) end
