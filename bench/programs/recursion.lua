local function tak(x, y, z)
  if y < x then return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) end
  return z
end
local function depth(n) if n == 0 then return 0 end return 1 + depth(n - 1) end
local r = tak(24, 16, 8)
local d = 0
for i = 1, 2000 do d = d + depth(150) end
if r ~= 9 or d ~= 300000 then error("FAIL recursion " .. r .. " " .. d) end
