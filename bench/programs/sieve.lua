local composite = {}
for round = 1, 40 do
  for i = 0, 15999 do composite[i] = false end
  local count = 0
  for i = 2, 15999 do
    if not composite[i] then
      count = count + 1
      for k = i * i, 15999, i do composite[k] = true end
    end
  end
  if count ~= 1862 then error("FAIL sieve " .. count) end
end
