import { EmptyPage } from './EmptyPage';
import { mountPage } from './mount';

mountPage(<EmptyPage name="annotation-sidebar" />, { showWindow: false });
