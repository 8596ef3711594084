local function add(a, b) return a + b end
local function twice(a) return a * 2 end
local function clamp(v, hi) if v > hi then return v - hi end return v end
local s = 0
for i = 0, 1999999 do s = clamp(add(s, twice(i % 1000)), 1000003) end
if s ~= 994009 then error("FAIL calls " .. s) end
