local line = ""
local total, restarts = 0, 0
for i = 0, 29999 do
  line = line .. tostring(i) .. ","
  if #line > 200 then
    total = total + #line
    if line < "1" then restarts = restarts + 1000000 end
    line = ""
    restarts = restarts + 1
  end
end
total = total + #line
if total ~= 168890 or restarts ~= 1000826 then error("FAIL strings " .. total .. " " .. restarts) end
