-- A pandoc filter that ships with swapdoc: to-md writes each .pa of a
-- WordStar document as a thematic break (the only thematic break its
-- Markdown ever holds), and this makes it a page break in a Word document
-- and in LaTeX (and so PDF); other formats keep the rule.
--
--   pandoc --lua-filter=/usr/share/swapdoc/page-break.lua MEMO.MD -o MEMO.docx

local page_breaks = {
  docx = pandoc.RawBlock('openxml', '<w:p><w:r><w:br w:type="page"/></w:r></w:p>'),
  latex = pandoc.RawBlock('latex', '\\newpage{}'),
  beamer = pandoc.RawBlock('latex', '\\newpage{}'),
  context = pandoc.RawBlock('context', '\\page'),
}

function HorizontalRule()
  return page_breaks[FORMAT]
end
