local heap = {}
local x, last, sum = 1, 0, 0
for round = 1, 30 do
  local n = 0
  for i = 1, 3000 do
    x = (x * 75 + 74) % 65537
    n = n + 1
    local c = n
    while c > 1 do
      local p = c // 2
      if heap[p] <= x then break end
      heap[c] = heap[p]
      c = p
    end
    heap[c] = x
  end
  last = 0
  while n > 0 do
    local v = heap[1]
    if v < last then error("FAIL heap order") end
    last = v
    sum = (sum * 31 + v) % 1000003
    local t = heap[n]
    n = n - 1
    local p = 1
    while true do
      local c = p * 2
      if c > n then break end
      if c < n and heap[c + 1] < heap[c] then c = c + 1 end
      if t <= heap[c] then break end
      heap[p] = heap[c]
      p = c
    end
    heap[p] = t
  end
end
if sum ~= 118862 then error("FAIL heap " .. sum) end
