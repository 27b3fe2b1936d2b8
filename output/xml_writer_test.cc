// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xml_writer.h"

#include <gtest/gtest.h>

#include <cmath>

// Compares whole documents byte for byte, covering escaping, rounding, nesting and the starting
// depth.
TEST(CXmlWriter, NestsIndentsAndEscapes) {
  CXmlWriter xml(2, 3);
  xml.Declaration();
  xml.Start("a").Attribute("name", "R&D <\"x\"> 'y'\t").Attribute("v", -0.0004).Children();
  xml.Start("b").Attribute("w", 1.23456).Empty();
  xml.Start("c").Content().Number(-2.5).Text(" <&> ").Number(1e-9).Close();
  // Markup adds no indentation of its own, so the inserted element is expected at the left margin
  // although it lies inside d.
  xml.Start("d").Children().Markup("<e/>\n").End();
  xml.End();
  EXPECT_EQ(xml.Bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<a name=\"R&amp;D &lt;&quot;x&quot;&gt; &apos;y&apos;&#9;\" v=\"0.000\">\n"
            "  <b w=\"1.235\"/>\n"
            "  <c>-2.500 &lt;&amp;&gt; 0.000</c>\n"
            "  <d>\n"
            "<e/>\n"
            "  </d>\n"
            "</a>\n");
}

TEST(CXmlWriter, PieceAtDepthAndWithoutIndent) {
  // Depth 3 at 2 spaces a level puts p at 6 spaces and its child q at 8.
  CXmlWriter piece(2, 0, 3);
  piece.Start("p").Children().Start("q").VerbatimAttribute("d", "M 1 2").Empty().End();
  EXPECT_EQ(piece.Bytes(), "      <p>\n        <q d=\"M 1 2\"/>\n      </p>\n");
  CXmlWriter flat(0, 1);
  // The byte FF cannot begin a UTF-8 sequence, so one U+FFFD replaces it.
  flat.Start("g").Children().Start("t").Content().Text("\xff").Close().End();
  EXPECT_EQ(flat.Take(), "<g>\n<t>\xEF\xBF\xBD</t>\n</g>\n");
}
