#!/usr/bin/env python3
"""Cuts IFC files into small files that read as IFC of their own, to seed the IFC fuzz targets.

The IFC targets run every reader on every entity of their input: a whole building of thousands of
entities takes a second or more an input, and a mutation of one byte of it reaches no more than a
mutation of the few entities around that byte would. So each cut holds the file's header, one
entity with every entity it refers to, directly or not (a wall with its placement chain, its
shape, its profile and points). A relation's cut also holds the project with its units and
contexts, the relations that make the project, site, building and storeys one tree, and the
relations that fill, void or place the same element, so that the length scale and the structure
scan see what a whole file gives them; the other readers need none of it, and each byte more
slows every run of the cut. A relation whose lists reach too far (a storey's list of everything
in it) is cut to the first two items of each list; any other entity whose references reach too
far is left out. Up to a few entities of every type are cut, so every reader the whole file
reaches gets a seed.

    fuzz/cut-ifc-seeds.py OUT_DIR FILE.ifc...
"""
import hashlib
import os
import re
import sys

MAX_CUT_BYTES = 8 * 1024  # a cut larger than this is left out
CUTS_PER_TYPE = 3
REF = re.compile(r"#(\d+)")
ENTITY = re.compile(r"#(\d+)\s*=\s*([A-Za-z0-9_]+)")
REF_LIST = re.compile(r"\(\s*(#\d+\s*,\s*#\d+)(?:\s*,\s*#\d+)+\s*\)")
SPATIAL = {"IFCPROJECT", "IFCSITE", "IFCBUILDING"}
LINKED = {"IFCRELVOIDSELEMENT", "IFCRELFILLSELEMENT", "IFCRELCONTAINEDINSPATIALSTRUCTURE"}


def statements(data):
    """The DATA section's statements, each up to and including its ';' (quotes respected)."""
    out, start, quoted, i = [], 0, False, 0
    while i < len(data):
        c = data[i]
        if c == "'":
            quoted = not quoted
        elif c == ";" and not quoted:
            out.append(data[start:i + 1].strip())
            start = i + 1
        i += 1
    return out


def unquoted(text):
    return re.sub(r"'(?:[^']|'')*'", "''", text)


def cut_file(path, out_dir):
    raw = open(path, "rb").read().decode("latin-1")
    at = raw.find("DATA;")
    end = raw.rfind("ENDSEC;")
    if at < 0 or end < at:
        return 0
    header = raw[:at + len("DATA;")]
    entities, types, order = {}, {}, []
    for s in statements(raw[at + len("DATA;"):end]):
        m = ENTITY.match(s)
        if m:
            n = int(m.group(1))
            entities[n] = s
            types[n] = m.group(2).upper()
            order.append(n)

    def refs(text):
        return [int(r) for r in REF.findall(unquoted(text.split("=", 1)[1]))]

    def closure(root, limit, texts):
        seen, todo, size = set(), [root], 0
        while todo:
            n = todo.pop()
            if n in seen or n not in entities:
                continue
            seen.add(n)
            text = texts.get(n, entities[n])
            size += len(text) + 1
            if size > limit:
                return None
            todo.extend(refs(text))
        return seen

    def trimmed(n, keep=()):
        """A relation with each list of references cut to its first two, or to those in `keep`."""
        if not types[n].startswith("IFCREL"):
            return {}

        def cut(m):
            items = [i.strip() for i in m.group(0)[1:-1].split(",")]
            kept = [i for i in items if int(i[1:]) in keep]
            return "(" + ",".join(kept or items[:2]) + ")"

        return {n: REF_LIST.sub(cut, entities[n])}

    # The relations that name an entity: an opening's cut also holds the relation that fills it,
    # the element it is cut into and the storey that element stands in.
    named_by = {}
    for n in order:
        if types[n] in LINKED:
            for r in refs(entities[n]):
                named_by.setdefault(r, []).append(n)

    # The project with its units, and the relations that hang site, building and storeys under it.
    context, texts = set(), {}
    for n in order:
        if types[n] == "IFCPROJECT":
            context |= closure(n, MAX_CUT_BYTES // 2, texts) or set()
        elif types[n] == "IFCRELAGGREGATES":
            relating = [r for r in refs(entities[n]) if types.get(r) in SPATIAL]
            cut = trimmed(n)
            picked = closure(n, MAX_CUT_BYTES // 2, cut) if relating else None
            if picked:
                context |= picked
                texts.update(cut)

    base = os.path.splitext(os.path.basename(path))[0]
    written, per_type = 0, {}
    for n in order:
        t = types[n]
        if per_type.get(t, 0) >= CUTS_PER_TYPE:
            continue
        own = dict(texts)
        picked = closure(n, MAX_CUT_BYTES, own)
        if picked is None:
            own.update(trimmed(n))
            picked = closure(n, MAX_CUT_BYTES, own) if len(own) > len(texts) else None
        if picked is None:
            continue
        per_type[t] = per_type.get(t, 0) + 1
        if t.startswith("IFCREL"):
            picked |= context
            for r in refs(entities[n]) if t in LINKED else []:
                # An owner history or a storey is named by every relation: no link to follow.
                for other in named_by.get(r, []) if len(named_by.get(r, [])) <= 4 else []:
                    if other not in picked:
                        linked = {**own, **trimmed(other, {r})}
                        more = closure(other, MAX_CUT_BYTES, linked)
                        if more is not None:
                            own, picked = linked, picked | more
        body = "\n".join(own.get(k, entities[k]) for k in sorted(picked))
        text = f"{header}\n{body}\nENDSEC;\nEND-ISO-10303-21;\n"
        digest = hashlib.sha1(text.encode("latin-1")).hexdigest()[:12]
        with open(os.path.join(out_dir, f"cut-{base}-{t.lower()}-{digest}.ifc"), "wb") as f:
            f.write(text.encode("latin-1"))
        written += 1
    return written


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    total = sum(cut_file(p, out_dir) for p in sys.argv[2:] if os.path.isfile(p))
    print(f"{total} IFC cuts in {out_dir}")


if __name__ == "__main__":
    main()
