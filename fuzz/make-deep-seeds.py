#!/usr/bin/env python3
"""Adds a deep-nesting and a huge-count input to a fuzz target's corpus.

    make-deep-seeds.py CORPUS_FOLDER TARGET

A corpus grown by mutation reaches neither a thousandfold nesting nor a count of a hundred thousand,
and a reader that recurses per level or reserves per count fails only there. Each input is written
in the target's own format (node trees, STEP, DXF, workbooks, group lists, lines of text) and stays
below the 1 MB that the fuzz runs allow; the files are named "deep-*" so that a replay takes them
whatever else it leaves out.
"""
import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

LIMIT = 1000 * 1024  # below libFuzzer's -max_len of fuzz/run.sh


def node_tree_deep(depth=20000):
    return ''.join(f'<N{i % 7}>\n' for i in range(depth)) + 'Leaf=1\n' + \
        ''.join(f'</N{i % 7}>\n' for i in reversed(range(depth)))


def node_tree_many(count=60000):
    return '<Root>\n' + ''.join(f'Leaf{i % 9}=1:2:{i}\n' for i in range(count)) + '</Root>\n'


def drainage_many():
    points = ':'.join(f'{i},{i % 2}' for i in range(60000))
    entities = ''.join('<Entity>\nEntityType#i=1\nPos=0:0\n</Entity>\n' for _ in range(6000))
    return (f'<Root>\nVersion#i=2\n<Settings>\nZoomScale#d=0.1\n</Settings>\n<Systems>\n<System>\n'
            f'<Nets>\n<Net>\n<Entity>\nEntityType#i=2\nCoord={points}\n</Entity>\n{entities}'
            '</Net>\n</Nets>\n</System>\n</Systems>\n<Roofs>\n' + '<Roof>\n</Roof>\n' * 600 +
            '</Roofs>\n</Root>\n')


def net_deep(depth=20000):
    # Connections nested in connections far below the components of a net.
    return ('<Netz>\n<Bauteile>\n<Bt>\nId=1\nPtr=1\n' + '<Ans>\nConnId=1\n' * depth +
            '</Ans>\n' * depth + '</Bt>\n</Bauteile>\n</Netz>\n')


def net_many(components=8000, paths=250, sections=40):
    # Many components linked in a chain, and many flow paths over a few shared sections in
    # changing orders, so that the sections follow one another in rings.
    parts = ''.join(f'<Bt>\nId={i:X}\nPtr={i + 1:x}\n<Ans>\nPtr={i:x}\nPos={i}:0:0\n'
                    f'ConnId={(i + 1) % components:X}\n</Ans>\n</Bt>\n' for i in range(components))
    flows = ''.join('<Fl>\n' + ''.join(f'<Ts>\nPtr={(p * 7 + k * (p % 5 + 1)) % 97 + 1:x}\n'
                                        f'<Bt>\nPtr={(p * sections + k) % components + 1:x}\n'
                                        '</Bt>\n</Ts>\n' for k in range(sections)) + '</Fl>\n'
                    for p in range(paths))
    return (f'<Netz>\n<Bauteile>\n{parts}</Bauteile>\n<Anlagen>\n<Anl>\nPtr=1\n{flows}'
            '</Anl>\n</Anlagen>\n</Netz>\n')


def step(body):
    return ('ISO-10303-21;\nHEADER;\nFILE_SCHEMA((\'IFC2X3\'));\nENDSEC;\nDATA;\n' + body +
            'ENDSEC;\nEND-ISO-10303-21;\n')


def step_deep(depth=100000):
    return step('#1=IFCPROJECT(\'0\',$,\'P\',$,$,$,$,' + '(' * depth + '#2' + ')' * depth +
                ',#3);\n#2=IFCCARTESIANPOINT((0.,0.,0.));\n')


def step_many(count=18000):
    points = ''.join(f'#{i + 10}=IFCCARTESIANPOINT(({i}.,0.,0.));\n' for i in range(count))
    loop = '#5=IFCPOLYLINE((' + ','.join(f'#{i + 10}' for i in range(count)) + '));\n'
    return step('#1=IFCPROJECT(\'0\',$,\'P\',$,$,$,$,(#3),#4);\n'
                '#4=IFCUNITASSIGNMENT(());\n' + loop + points)


def dxf(pairs):
    return ''.join(f'{code}\n{value}\n' for code, value in pairs)


def dxf_deep(depth=3000):
    # Blocks each inserting the next: a drawing whose references nest three thousand deep.
    pairs = [(0, 'SECTION'), (2, 'BLOCKS')]
    for i in range(depth):
        pairs += [(0, 'BLOCK'), (2, f'B{i}'), (70, 0), (10, 0), (20, 0), (30, 0)]
        if i + 1 < depth:
            pairs += [(0, 'INSERT'), (8, '0'), (2, f'B{i + 1}'), (10, 1), (20, 0), (30, 0)]
        pairs += [(0, 'ENDBLK')]
    pairs += [(0, 'ENDSEC'), (0, 'SECTION'), (2, 'ENTITIES'), (0, 'INSERT'), (8, '0'), (2, 'B0'),
              (10, 0), (20, 0), (30, 0), (0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


def dxf_fanout(levels=8, fanout=10):
    # Blocks each inserting the next ten times, the last holding ten lines: the one reference of
    # model space expands into fanout ** levels lines (a hundred million) from a file of some KB.
    pairs = [(0, 'SECTION'), (2, 'BLOCKS')]
    for i in reversed(range(levels)):
        pairs += [(0, 'BLOCK'), (2, f'B{i}'), (70, 0), (10, 0), (20, 0), (30, 0)]
        for k in range(fanout):
            if i + 1 < levels:
                pairs += [(0, 'INSERT'), (8, '0'), (2, f'B{i + 1}'),
                          (10, k * (fanout + 1) ** (levels - i - 1)), (20, 0), (30, 0)]
            else:
                pairs += [(0, 'LINE'), (8, '0'), (10, k), (20, 0), (30, 0), (11, k), (21, 1),
                          (31, 0)]
        pairs += [(0, 'ENDBLK')]
    pairs += [(0, 'ENDSEC'), (0, 'SECTION'), (2, 'ENTITIES'), (0, 'INSERT'), (8, '0'), (2, 'B0'),
              (10, 0), (20, 0), (30, 0), (0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


def dxf_chain(depth=2429, twice_every=50):
    # A chain of blocks each holding a line and inserting the next, every fiftieth block twice:
    # every path through it is walked 2 ** 48 times over by a walk that keeps nothing per block.
    pairs = [(0, 'SECTION'), (2, 'BLOCKS')]
    for i in reversed(range(depth)):
        pairs += [(0, 'BLOCK'), (2, f'C{i}'), (70, 0), (10, 0), (20, 0), (30, 0),
                  (0, 'LINE'), (8, '0'), (10, 0), (20, 0), (30, 0), (11, 1), (21, 0), (31, 0)]
        if i + 1 < depth:
            for k in range(2 if i % twice_every == 0 else 1):
                pairs += [(0, 'INSERT'), (8, '0'), (2, f'C{i + 1}'), (10, 1), (20, k), (30, 0)]
        pairs += [(0, 'ENDBLK')]
    pairs += [(0, 'ENDSEC'), (0, 'SECTION'), (2, 'ENTITIES'), (0, 'INSERT'), (8, '0'), (2, 'C0'),
              (10, 0), (20, 0), (30, 0), (0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


def dxf_six_levels(leaf, off_layer=False, references=1, across=False):
    # Blocks E0 ... E5: the first five insert the next ten times 10 ** (5 - i) apart, the last
    # holds eight leaves, the first a line besides: a reference expands into 911,111 objects, most
    # of what one command may expand. `leaf(k)` gives a leaf's pairs; on a layer switched off when
    # `off_layer`; `references` of them side by side, a line across all when `across`.
    pairs = [(0, 'SECTION'), (2, 'TABLES'), (0, 'TABLE'), (2, 'LAYER'), (70, 1),
             (0, 'LAYER'), (2, 'AUS'), (70, 0), (62, -7 if off_layer else 7), (6, 'CONTINUOUS'),
             (0, 'ENDTAB'), (0, 'ENDSEC'), (0, 'SECTION'), (2, 'BLOCKS')]
    for i in reversed(range(6)):
        pairs += [(0, 'BLOCK'), (2, f'E{i}'), (70, 0), (10, 0), (20, 0), (30, 0)]
        for k in range(8 if i == 5 else 10):
            if i == 5:
                pairs += leaf(k)
            else:
                pairs += [(0, 'INSERT'), (8, '0'), (2, f'E{i + 1}'), (10, k * 10 ** (5 - i)),
                          (20, 0), (30, 0)]
        if i == 0:
            pairs += [(0, 'LINE'), (8, '0'), (10, 0), (20, 0), (30, 0), (11, 0), (21, 1), (31, 0)]
        pairs += [(0, 'ENDBLK')]
    pairs += [(0, 'ENDSEC'), (0, 'SECTION'), (2, 'ENTITIES')]
    for r in range(references):
        pairs += [(0, 'INSERT'), (8, '0'), (2, 'E0'), (10, r * 1000000), (20, 0), (30, 0)]
    if across:
        pairs += [(0, 'LINE'), (8, '0'), (10, -5), (20, 0.5), (30, 0),
                  (11, references * 1000000 + 5), (21, 0.5), (31, 0)]
    pairs += [(0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


def empty_text(k):
    return [(0, 'TEXT'), (8, '0'), (10, k), (20, 0), (30, 0), (40, 1), (1, '')]


def line_off(k):
    return [(0, 'LINE'), (8, 'AUS'), (10, k), (20, 0), (30, 0), (11, k), (21, 1), (31, 0)]


def upright(k):
    return [(0, 'LINE'), (8, '0'), (10, k), (20, 0), (30, 0), (11, k), (21, 1), (31, 0)]


def dxf_blocks_by_case():
    # Blocks "B0" and "b0" of other contents and base points, each referenced once.
    return dxf([(0, 'SECTION'), (2, 'BLOCKS'),
                (0, 'BLOCK'), (2, 'B0'), (70, 0), (10, 0), (20, 0), (30, 0),
                (0, 'LINE'), (8, '0'), (10, 0), (20, 0), (30, 0), (11, 10), (21, 0), (31, 0),
                (0, 'ENDBLK'),
                (0, 'BLOCK'), (2, 'b0'), (70, 0), (10, 5), (20, 5), (30, 0),
                (0, 'CIRCLE'), (8, '0'), (10, 5), (20, 5), (30, 0), (40, 2), (0, 'ENDBLK'),
                (0, 'ENDSEC'), (0, 'SECTION'), (2, 'ENTITIES'),
                (0, 'INSERT'), (8, '0'), (2, 'B0'), (10, 100), (20, 0), (30, 0),
                (0, 'INSERT'), (8, '0'), (2, 'b0'), (10, 200), (20, 0), (30, 0),
                (0, 'ENDSEC'), (0, 'EOF')])


def dxf_long_text(characters=900000):
    # One text of most of what a fuzz input may hold: its print counts every character.
    text = ''.join(chr(ord('A') + i % 26) for i in range(characters))
    return dxf([(0, 'SECTION'), (2, 'ENTITIES'), (0, 'TEXT'), (8, '0'), (10, 0), (20, 0),
                (30, 0), (40, 2.5), (1, text), (0, 'ENDSEC'), (0, 'EOF')])


def png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))


def png_padded(inside):
    # A PNG of 2 x 2 pixels and 900 KB of padding: after its end, or in a chunk of its own before
    # its data. A plot reads what its pixels need and passes the padding over.
    rows = b''.join(b'\x00' + b'\xff\x00\x00' * 2 for _ in range(2))
    head = b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 2, 8, 2, 0, 0, 0))
    image = png_chunk(b'IDAT', zlib.compress(rows)) + png_chunk(b'IEND', b'')
    padding = b'\x00' * 900000
    return head + png_chunk(b'prIv', padding) + image if inside else head + image + padding


def bmp_far_rows():
    # A bitmap of 2 x 2 pixels whose rows stand 900 KB after its headers.
    rows_at = 900000
    header = (b'BM' + struct.pack('<IHHI', rows_at + 16, 0, 0, rows_at) +
              struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 16, 2835, 2835, 0, 0))
    return header + b'\x00' * (rows_at - len(header)) + b'\xff\x00\x00\x00\xff\x00\x00\x00' * 2


def dxf_many(count=12000):
    pairs = [(0, 'SECTION'), (2, 'ENTITIES')]
    for i in range(count):
        pairs += [(0, 'LINE'), (8, '0'), (10, i), (20, 0), (30, 0), (11, i), (21, 1), (31, 0)]
    pairs += [(0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


def xlsx(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('xl/workbook.xml', '<workbook xmlns:r="r"><sheets>' +
                   '<sheet name="T" r:id="rId1"/></sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>'
                   '<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>')
        for name, text in parts.items():
            z.writestr(name, text)
    # An even first byte makes the target read the bytes as a whole file; a zip starts with "P".
    return out.getvalue()


def xlsx_deep(depth=1000000):
    runs = '<r>' * depth + '<t>x</t>' + '</r>' * depth
    return xlsx({'xl/sharedStrings.xml': f'<sst><si>{runs}</si></sst>',
                 'xl/worksheets/sheet1.xml': '<worksheet><sheetData><row><c t="s"><v>0</v></c>'
                 f'<c t="inlineStr"><is>{runs}</is></c></row></sheetData></worksheet>'})


def xlsx_many():
    return xlsx({'xl/sharedStrings.xml': '<sst>' + '<si/>' * 5000000 + '</sst>',
                 'xl/worksheets/sheet1.xml': '<worksheet><sheetData>' +
                 '<row><c><v>1</v></c></row>' * 200000 + '</sheetData></worksheet>'})


def wordbook_many(count=60000):
    # A dictionary of as many rows, each a source and a target in columns A and C.
    rows = ''.join(f'<row r="{i}"><c r="A{i}" t="inlineStr"><is><t>w{i}</t></is></c>'
                   f'<c r="C{i}" t="inlineStr"><is><t>v{i}\\n</t></is></c></row>'
                   for i in range(1, count + 1))
    return xlsx({'xl/worksheets/sheet1.xml': f'<worksheet><sheetData>{rows}</sheetData></worksheet>'})
def kvrn_many(count=50000):
    # A structure sheet of fifty thousand composed items, one text-block sheet and the tags of
    # a thousand columns.
    z_rows = ''.join(f'<row r="{r}"><c r="A{r}"><v>{r}</v></c><c r="C{r}"><v>1</v></c>'
                     f'<c r="D{r}" t="inlineStr"><is><t>L</t></is></c></row>'
                     for r in range(4, count + 4))
    def column(i):
        name = ''
        i += 1
        while i:
            i, rest = divmod(i - 1, 26)
            name = chr(65 + rest) + name
        return name
    tags = ''.join(f'<c r="{column(i)}3" t="inlineStr"><is><t>T</t></is></c>'
                   for i in range(3, 1003))
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('xl/workbook.xml', '<workbook xmlns:r="r"><sheets>'
                   '<sheet name="S" r:id="rId1"/><sheet name="Textbl\u00f6cke X" r:id="rId2"/>'
                   '</sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>'
                   '<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="x/worksheet" Target="worksheets/sheet2.xml"/>'
                   '</Relationships>')
        z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>'
                   '<row r="1"><c r="A1" t="inlineStr"><is><t>S</t></is></c></row>'
                   f'<row r="3">{tags}</row>{z_rows}</sheetData></worksheet>')
        z.writestr('xl/worksheets/sheet2.xml', '<worksheet><sheetData>' + ''.join(
            f'<row r="{r}"><c r="A{r}"><v>1</v></c></row>' for r in range(3, count)) +
            '</sheetData></worksheet>')
    return out.getvalue()


def groups_many(count=60000):
    # The group lists of fuzz/FuzzGroups.h: selector, length, value; short groups by the thousand.
    return bytes(b for i in range(count) for b in (i % 251, 2, i % 256, 1))


def text_deep(depth=200000):
    return ('(' * depth + '[' * depth + '{' * depth + '<' * depth + '\n').encode()


def text_many(seed, count=60000):
    """The seed's lines after its first repeated to the size, or numbered lines without a seed."""
    if seed:
        head, _, body = seed.partition(b'\n')
        body = body or head
        copies = max(1, (LIMIT - len(head)) // max(1, len(body)))
        return head + b'\n' + body * copies
    return b''.join(b'%d:%d;' % (i, i) for i in range(count))


def stf_many(count=8000):
    # A luminaire exchange file announcing far more than it holds, with a structure of a
    # billion luminaires and thousands of rooms and placements.
    rooms = ''.join(f'[Room{k}]\r\nName=R{k}\r\nLum1=LUMINAIRE.A\r\nLum1.Pos={k} 1 2\r\n'
                    f'Struct1=Room{k}.LUMFIELD.1\r\n' for k in range(1, count // 4))
    lums = ''.join(f'Lum{i}=LUMINAIRE.A\r\nLum{i}.Pos={i} 0 0\r\n' for i in range(1, count))
    return ('[VERSION]\r\nSTFF=1.0.5\r\nProgname=DIALux\r\n[PROJECT]\r\nNrRooms=2147483647\r\n'
            + ''.join(f'Room{k}=Room{k}\r\n' for k in range(1, count)) +
            '[Room0]\r\nNrLums=99999999999\r\n' + lums +
            '[Room0.LUMFIELD.1]\r\nType=FIELD\r\nLum=LUMINAIRE.A\r\nNrLums=2147483647 2147483647\r\n'
            'Extend=1e308 1e308 1e308\r\n' + rooms + '[LUMINAIRE.A]\r\nBox=1e308 0 -1\r\nShape=0\r\n')


def mmd_tree(root, deep=0, wide=0, rows=0):
    """A catalogue's material data with its selection tree under `root` (the tables from the top
    down to LOGIK): `deep` levels of one choice each, or `wide` choices on the first level, and
    sensor and cable sets of `rows` rows each."""
    lines = ['MMD FUZZ']
    parent = ''
    for table in root + ['LOGIK']:
        lines.append(f'TABLE {table} {parent}'.rstrip())
        parent = table
    lines += ['CAPTION Fuzz', 'ROW https://example.invalid|Logo.bmp']
    for level in range(1, deep + 1):
        lines.append(f'TABLE AUSWAHL{level}_1 {parent}')
        if level % 1000 == 1:
            lines.append(f'ROW E{level}|1|1|1||||2D|3D|1|0')
        parent = f'AUSWAHL{level}_1'
    for k in range(1, wide + 1):
        lines += [f'TABLE AUSWAHL1_{k} LOGIK', f'ROW W{k}|1|{k % 2}|{k}|P{k}|L|B.bmp|2D|3D|{k}|0']
    if rows:
        sensors = ';'.join(['S'] * 8)
        lines += ['TABLE SENSOR HYGIENE', 'ROW Sensors'] + [
            f'ROW {sensors}|D;D;D;D|1;2|3;1|0.3;0.3|{r}|0.5|16' for r in range(1, rows)]
        lines += ['TABLE KABEL HYGIENE', 'ROW 0'] + [
            f'ROW {r};{r + 1};{r + 2}|0.01;3;8' for r in range(1, rows)]
        lines += ['TABLE TECHINFO ' + root[-1]] + [f'ROW Text {r}' for r in range(rows)]
    return '\n'.join(lines) + '\n'


def consumers_many(count=11000):
    return '<KLDaten>\nDATAVERSION#i=1\n' + ''.join(
        f'<Verbraucherdaten>\nName=G{i}\nAnzahl#i={i}\nQbelastung#d={i}.5\n</Verbraucherdaten>\n'
        for i in range(count)) + '</KLDaten>\n'


def template_deep(depth=3000):
    # The blocks of `dxf_deep`, their top one inserted on the template's sheet.
    return dxf_deep(depth).replace('0\nINSERT\n8\n0\n2\nB0\n', '0\nINSERT\n67\n1\n8\n0\n2\nB0\n')


def template_many(count=12000):
    # A sheet of as many lines and a viewport for every hundredth of them.
    pairs = [(0, 'SECTION'), (2, 'ENTITIES')]
    for i in range(count):
        pairs += [(0, 'LINE'), (67, 1), (8, '0'), (10, i), (20, 0), (30, 0), (11, i), (21, 1),
                  (31, 0)]
        if i % 100 == 0:
            pairs += [(0, 'VIEWPORT'), (67, 1), (8, '0'), (10, i), (20, 0), (30, 0), (40, 50),
                      (41, 30), (69, i // 100 + 2)]
    pairs += [(0, 'ENDSEC'), (0, 'EOF')]
    return dxf(pairs)


TREE = {'nodetree', 'inlineparts', 'pro', 'consumers'}
STEP = {'ifc', 'ifcfaces', 'ifcimport'}
# The targets that run the host's commands on a drawing they read.
COMMANDS = {'header', 'commands'}
DXF = {'dxf', 'image', 'wallimport', 'prewall', 'drawingbatch', 'header', 'commands'}
GROUPS = {'radiator', 'drainrecord', 'buildrec'}


def inputs(target, seed):
    if target == 'drainage':
        return [node_tree_deep(), drainage_many()]
    if target == 'scnet':
        return [net_deep(), net_many()]
    if target in STEP:
        return [step_deep(), step_many()]
    if target == 'stf':
        return [text_deep(), stf_many()]
    if target in DXF:
        return [dxf_deep(), dxf_many()]
    if target == 'mptemplate':
        return [template_deep(), template_many()]
    if target == 'hygiene':
        return [mmd_tree(['DIN1988', 'HYGIENE'], deep=20000),
                mmd_tree(['DIN1988', 'HYGIENE'], wide=3000, rows=3000)]
    if target == 'sprinkler':
        return [mmd_tree(['SPRINKLER', 'HEADS'], deep=20000),
                mmd_tree(['SPRINKLER', 'HEADS'], wide=6000)]
    if target == 'consumers':
        return [node_tree_deep(), consumers_many()]
    if target == 'xlsx':
        return [xlsx_deep(), xlsx_many()]
    if target == 'wordbook':
        return [xlsx_deep(), wordbook_many()]
    if target == 'kvrn':
        return [xlsx_deep(), kvrn_many()]
    if target in GROUPS:
        return [text_deep(), groups_many()]
    if target in TREE:
        return [node_tree_deep(), node_tree_many()]
    return [text_deep(), text_many(seed)]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, target = Path(sys.argv[1]), sys.argv[2]
    folder.mkdir(parents=True, exist_ok=True)
    seeds = sorted((p for p in folder.iterdir() if p.is_file() and not p.name.startswith('deep-')
                    and p.stat().st_size < LIMIT), key=lambda p: (p.stat().st_size, p.name))
    seed = seeds[-1].read_bytes() if seeds else b''
    made = dict(zip(('deep-nesting', 'deep-huge-count'), inputs(target, seed)))
    if target == 'header':
        # The commands on the drawing measure its extents through nested block references.
        made.update({'deep-blocks-fanned-out': dxf_fanout(), 'deep-blocks-chained': dxf_chain()})
    if target in COMMANDS:
        # What one command's walks over references share: references of 911,111 objects that draw
        # nothing, a line across a hundred of them; blocks named alike but for case; a long text.
        made.update({'deep-blocks-empty-texts': dxf_six_levels(empty_text),
                     'deep-blocks-lines-switched-off': dxf_six_levels(line_off, off_layer=True),
                     'deep-blocks-trim-across': dxf_six_levels(upright, references=100,
                                                               across=True),
                     'deep-blocks-by-case': dxf_blocks_by_case(),
                     'deep-text-long': dxf_long_text()})
    if target == 'image':
        # Image files padded far beyond what their pixels need.
        made.update({'deep-png-padded-after-end.png': png_padded(False),
                     'deep-png-padded-chunk.png': png_padded(True),
                     'deep-bmp-rows-far-in.bmp': bmp_far_rows()})
    for name, data in made.items():
        data = data.encode() if isinstance(data, str) else data
        (folder / name).write_bytes(data[:LIMIT])


if __name__ == '__main__':
    main()
