import {
  CLASSIC_COLUMN_WIDTHS,
  columnById,
  columnsMinWidth,
  columnTemplate,
  LADDER_COLUMNS,
  toggleHiddenColumn,
  visibleColumns,
} from './columns';
import { moveItem, moveItemTo, reverseForInvert } from './listMoves';

it('only the odd column is fixed', () => {
  expect(LADDER_COLUMNS.filter((c) => c.fixed).map((c) => c.id)).toEqual(['odd']);
  expect(columnById('vol')).toMatchObject({ id: 'vol', fixed: false });
});

it('visibleColumns keeps the order less the hidden ones', () => {
  expect(visibleColumns({ order: ['odd', 'back', 'lay', 'vol'], hidden: ['lay', 'trend'] })).toEqual(['odd', 'back', 'vol']);
});

it('columnTemplate and columnsMinWidth read the widths', () => {
  expect(columnTemplate(['lay', 'odd', 'bar'])).toBe('minmax(22px,1.05fr) minmax(32px,1.3fr) 8px');
  expect(columnsMinWidth(['lay', 'odd', 'bar'])).toBe(62);
  expect(
    columnsMinWidth(
      LADDER_COLUMNS.map((c) => c.id),
      CLASSIC_COLUMN_WIDTHS,
    ),
  ).toBe(164);
});

it.each([
  [[], 'vol', ['vol']],
  [['vol', 'bar'], 'vol', ['bar']],
  [['vol'], 'odd', ['vol']],
] as const)('toggleHiddenColumn(%j, %s) = %j', (hidden, id, out) => {
  expect(toggleHiddenColumn(hidden, id)).toEqual(out);
});

describe('moving items', () => {
  const list = ['a', 'b', 'c', 'd'];
  it.each([
    ['b', 1, ['a', 'c', 'b', 'd']],
    ['b', -1, ['b', 'a', 'c', 'd']],
    ['a', -1, list],
    ['d', 1, list],
    ['x', 1, list],
  ])('moveItem(%s, %s)', (item, step, out) => {
    expect(moveItem(list, item, step)).toEqual(out);
  });

  it.each([
    ['a', 'c', ['b', 'c', 'a', 'd']],
    ['d', 'b', ['a', 'd', 'b', 'c']],
    ['b', 'b', list],
    ['x', 'b', list],
    ['b', 'x', list],
  ])('moveItemTo(%s, %s)', (item, target, out) => {
    expect(moveItemTo(list, item, target)).toEqual(out);
  });

  it('reverseForInvert reverses only when inverted', () => {
    expect(reverseForInvert(list, true)).toEqual(['d', 'c', 'b', 'a']);
    expect(reverseForInvert(list, false)).toBe(list);
    expect(list).toEqual(['a', 'b', 'c', 'd']);
  });
});
