#!/usr/bin/python3
"""Writes the article sets of the shipped roof drain catalogues into their material data.

Usage: /usr/bin/python3 scripts/make-roof-drain-article-sets.py data/Data

What is ordered with a roof drain besides its body depends on its sealing (installation type)
and on its raising element. The drainage parts list counts those articles: for each drain, the
members of the article set of its sealing and of its raising element. A set is the row of the
sealing's or raising element's item in a set group under the node
"<catalogue>/DIN1986.ArtikelSetGruppen"; its values name the member articles.

The block written here replaces an earlier one (between the two marker lines) and the node's own
old rows, and stands before the catalogue's string table.
"""
import glob
import os
import sys

BEGIN = "# Article sets: written by scripts/make-roof-drain-article-sets.py."
END = "# End of the article sets."

# Per catalogue: the member articles (name, article number, text) and the sets: group, the item
# whose set it is, its members.
CATALOGUES = {
    "DEW_NORDAL": {
        "articles": [
            (600, "NORDAL_BIT_FL", "NZB!5001", "Nordal Anschlussflansch Bitumenbahn DN 70-125"),
            (601, "NORDAL_PVC_MS", "NZB!5002", "Nordal Anschlussmanschette Kunststoffbahn"),
            (602, "NORDAL_FLA", "NZB!5003", "Nordal Los-/Festflansch Edelstahl"),
            (603, "NORDAL_FLA_SR", "NZB!5004", "Nordal Schrauben-Set M8 Edelstahl"),
            (604, "NORDAL_KF", "NZB!5010", "Nordal Kiesfang D 250"),
            (605, "NORDAL_DK", "NZB!5020", "Nordal Dämmkörper 500 x 500 mm"),
            (606, "NORDAL_A120", "NZB!5101", "Nordal Aufstockelement 60-120 mm"),
            (607, "NORDAL_A250", "NZB!5102", "Nordal Aufstockelement 120-250 mm"),
            (608, "NORDAL_DR", "NZB!5110", "Nordal Dichtring für Aufstockelement"),
        ],
        "sets": [
            ("Abdichtung", "BIT", ["NORDAL_BIT_FL", "NORDAL_KF", "NORDAL_DK"]),
            ("Abdichtung", "PVC", ["NORDAL_PVC_MS", "NORDAL_KF", "NORDAL_DK"]),
            ("Abdichtung", "FLA", ["NORDAL_FLA", "NORDAL_FLA_SR", "NORDAL_KF"]),
            ("Aufstockung", "A120", ["NORDAL_A120", "NORDAL_DR"]),
            ("Aufstockung", "A250", ["NORDAL_A250", "NORDAL_DR"]),
        ],
    },
    "DEW_OSTWERK": {
        "articles": [
            (600, "OSTWERK_BIT_MS", "OZB!7001", "Ostwerk Anschlussmanschette Bitumen"),
            (601, "OSTWERK_FLS_VL", "OZB!7002", "Ostwerk Vlieseinlage Flüssigabdichtung"),
            (602, "OSTWERK_SK", "OZB!7010", "Ostwerk Schmutzfangkorb"),
            (603, "OSTWERK_B80", "OZB!7101", "Ostwerk Aufsatzrahmen 20-80 mm"),
        ],
        "sets": [
            ("Abdichtung", "BIT", ["OSTWERK_BIT_MS", "OSTWERK_SK"]),
            ("Abdichtung", "FLS", ["OSTWERK_FLS_VL", "OSTWERK_SK"]),
            ("Aufstockung", "B80", ["OSTWERK_B80"]),
        ],
    },
}


def item_ids(lines):
    ids = {}
    for line in lines:
        if line.startswith("ITEM "):
            fields = line[5:].split("|")
            ids[fields[1]] = int(fields[0])
    return ids


def block(name, catalogue, ids):
    node = name + "/DIN1986.ArtikelSetGruppen"
    out = [BEGIN]
    for number, article, artnr, text in catalogue["articles"]:
        out.append("ITEM %d|%s|%s|%s" % (number, article, artnr, text))
    out.append("TABLE " + node)
    for group in dict.fromkeys(g for g, _, _ in catalogue["sets"]):
        out.append("TABLE %s %s" % (group, node))
        for g, owner, members in catalogue["sets"]:
            if g == group:
                out.append("IROW %d|%s" % (ids[owner], ";".join(members)))
    out.append(END)
    return out


def rewrite(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    name = next(line[4:].strip() for line in lines if line.startswith("MMD "))
    catalogue = CATALOGUES.get(name)
    if not catalogue:
        return
    if BEGIN in lines:
        start, end = lines.index(BEGIN), lines.index(END)
        lines = lines[:start] + lines[end + 1:]
    node = "TABLE " + name + "/DIN1986.ArtikelSetGruppen"
    if node in lines:
        start = lines.index(node)
        end = start + 1
        while end < len(lines) and lines[end].startswith("IROW "):
            end += 1
        lines = lines[:start] + lines[end:]
    at = lines.index("TABLE StringTable")
    lines = lines[:at] + block(name, catalogue, item_ids(lines)) + lines[at:]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "Kataloge", "*Dachablauf", "Mmd", "*.mmd"))):
        rewrite(path)


if __name__ == "__main__":
    main()
