local n = 30
local a, b, c = {}, {}, {}
for i = 0, n * n - 1 do a[i] = (i * 7 + 1) % 100; b[i] = (i * 13 + 5) % 100 end
for round = 1, 40 do
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      local s = 0
      for k = 0, n - 1 do s = s + a[i * n + k] * b[k * n + j] end
      c[i * n + j] = s
    end
  end
end
local sum = 0
for i = 0, n * n - 1 do sum = (sum * 31 + c[i]) % 1000003 end
if sum ~= 703685 then error("FAIL matrix " .. sum) end
