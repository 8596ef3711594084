local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local r = fib(29)
if r ~= 514229 then error("FAIL fib " .. r) end
