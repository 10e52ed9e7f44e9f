/*
 * Builds a small report layout for the reporting tests by passing an inline JSON text to
 * readLayout. It has a framed column header, a title, a detail band with two data fields and a
 * vertical rule, and a summary of date, detail count and page number system values.
 */
#pragma once

#include "reporting/layout_reader.h"

namespace testing_support {

// A small report: A5 landscape-like strip of 50 mm printable height, so that
// pages fill after a few lines.
inline reporting::ReportLayout smallLayout()
{
    // The 700 paper length less the 100 top and 100 bottom margins leaves 500, the 50 mm printable
    // height named above. D1 is placed by its centre rather than by x, and Box and Rule give their
    // right edge with to.
    return reporting::readLayout(R"({
 "name": "small",
 "page": {"paper": "A4", "orientation": "landscape", "paperWidth": 2970, "paperLength": 700,
          "margins": {"top": 100, "bottom": 100, "left": 200, "right": 100}},
 "fonts": {"report": {"family": "Arial", "size": 10}, "big": {"family": "Arial", "size": 14, "bold": true}},
 "bands": [
  {"name": "Header", "type": "columnHeader", "height": 6, "frame": "top bottom left right", "controls": [
   {"name": "H1", "kind": "label", "text": "Name", "x": 2, "y": 1}]},
  {"name": "Title", "type": "title", "height": 15, "controls": [
   {"name": "T1", "kind": "label", "text": "Ledger", "x": 10, "y": 2, "font": "big"},
   {"name": "T2", "kind": "field", "field": "code", "x": 60, "y": 2},
   {"name": "Box", "kind": "box", "x": 0, "to": 40, "y": 10, "height": 5, "frame": "top left"}]},
  {"name": "Detail", "type": "detail", "height": 6, "frame": "bottom left right", "controls": [
   {"name": "Rule", "kind": "rule", "x": 30, "to": 50, "y": 0, "height": 6},
   {"name": "D1", "kind": "field", "field": "name", "centre": 40, "y": 1},
   {"name": "D2", "kind": "field", "field": "amount", "x": 60, "y": 1}]},
  {"name": "Summary", "type": "summary", "height": 8, "frame": "bottom left right", "controls": [
   {"name": "S1", "kind": "system", "value": "date", "x": 2, "y": 2},
   {"name": "S2", "kind": "system", "value": "detailCount", "x": 40, "y": 2},
   {"name": "S3", "kind": "system", "value": "pageNumber", "x": 80, "y": 2}]}
 ]})");
}

}  // namespace testing_support
