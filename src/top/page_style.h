// The style sheet of marvolen-top's web page, byte for byte as the page carries it; the tests
// compare the page against it.
#pragma once

#include <string_view>

namespace marvolen {

// Lays the report out as a full-width table, then overrides that for two cases. Up to 40rem wide,
// the header row goes and cells stack as blocks, so generated text after the rank and the
// downloads stands in for the lost headings. In print, the bar only turns black: it is drawn as a
// top border on a box of no height, and browsers often leave backgrounds off paper. The raw string
// passes `\00a0` to CSS unchanged, as a no-break space.
inline constexpr std::string_view kPageStyle = R"(body {
  margin: 1rem auto;
  max-width: 60rem;
  padding: 0 0.75rem;
  font: 1rem/1.4 sans-serif;
  color: #1a1a1a;
  background: #fff;
}
h1 { font-size: 1.5rem; margin: 0 0 1rem; }
table { border-collapse: collapse; width: 100%; }
th, td {
  padding: 0.35rem 0.5rem;
  border-bottom: 1px solid #ccc;
  text-align: left;
  vertical-align: top;
}
th { border-bottom: 2px solid #1a1a1a; }
.rank, .downloads { text-align: right; white-space: nowrap; }
td.file { font-family: monospace; white-space: nowrap; }
td.area { font-family: monospace; }
.meter { width: 20%; min-width: 4rem; }
.bar { height: 0; margin-top: 0.3rem; border-top: 0.8rem solid #2a6f97; }
@media (max-width: 40rem) {
  thead { display: none; }
  table, tbody, tr, td { display: block; }
  tr { padding: 0.5rem 0; border-bottom: 1px solid #ccc; }
  td { border: 0; padding: 0.1rem 0; text-align: left; }
  td.rank, td.file { display: inline; font-weight: bold; }
  td.rank::after { content: ".\00a0"; }
  td.area { font-size: 0.9rem; color: #555; }
  td.downloads { text-align: left; }
  td.downloads::after { content: " downloads"; }
  .meter { width: auto; }
}
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; color: #000; }
  tr { break-inside: avoid; }
  .bar { border-top-color: #000; }
}
)";

}  // namespace marvolen
