-- Neovim's own language server client, headless: starts `vtx lsp` for the buffer opened on the
-- command line, waits for the diagnostics it publishes and writes them, one a line, to the file
-- named by VTX_LSP_OUT ("LINE:COL: MESSAGE", 1-based), then quits with 0, or with 1 when none came.
-- Written for the client API of Neovim 0.7 (vim.lsp.start_client), which later versions keep.
local program = os.getenv('VTX_PROGRAM') or 'vtx'
local out = assert(os.getenv('VTX_LSP_OUT'), 'VTX_LSP_OUT names the file for the diagnostics')

vim.api.nvim_create_autocmd('VimEnter', {
  callback = function()
    local buffer = vim.api.nvim_get_current_buf()
    local client = vim.lsp.start_client({
      name = 'vtx',
      cmd = { program, 'lsp' },
      root_dir = vim.fn.getcwd(),
    })
    if not client then
      vim.cmd('cquit 1')
      return
    end
    vim.lsp.buf_attach_client(buffer, client)
    local got = vim.wait(60000, function() return #vim.diagnostic.get(buffer) > 0 end, 50)
    local lines = {}
    for _, d in ipairs(vim.diagnostic.get(buffer)) do
      table.insert(lines, string.format('%d:%d: %s', d.lnum + 1, d.col + 1, d.message))
    end
    vim.fn.writefile(lines, out)
    vim.lsp.stop_client(client)
    if got then vim.cmd('qall!') else vim.cmd('cquit 1') end
  end,
})
